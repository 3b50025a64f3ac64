// What the cat page takes from the first picture of its document (firstPictureMarkup.ts).

import { defaultCatGifUrl } from './defaults';
import { firstCatPicture } from './firstPictureMarkup';

export { catPictureClasses, handOverFirstCatPicture } from './firstPictureMarkup';

/**
 * Whether `url` is the default walk and the document's first picture has failed on it already:
 * the page's first element can then show the embedded walk at once.
 */
export function firstCatPictureFailed(url: string): boolean {
  const first = firstCatPicture();
  return first !== null && first.hasAttribute('data-failed') && url === defaultCatGifUrl;
}
