// The cat window's first picture, asked for while the page's script is still starting. Without a
// back end the default walk has then failed before the page makes its picture element, which can
// show the walk that travels with the application at once: the cat is drawn once, not after an
// element whose failure waits behind the page's first rendering. With a back end the element
// finds the picture already fetched.

import { defaultCatGifUrl, localCatGif } from './defaults';

interface Request {
  failed: boolean;
  img: HTMLImageElement;
}

let asked: Request | null = null;
// The local walk, fetched once the first picture has failed, so the element finds it too.
let fallback: HTMLImageElement | null = null;

// An element still holding an animation keeps the cat's own elements from starting it at its
// first frame: the early ones let go as soon as they are done with it.
function letGo(img: HTMLImageElement | null | undefined): void {
  if (!img) return;
  img.onload = img.onerror = null;
  img.removeAttribute('src');
}

export function askForFirstCatPicture(): void {
  if (asked || typeof Image === 'undefined') return;
  const request: Request = { failed: false, img: new Image() };
  asked = request;
  const settle = (failed: boolean) => {
    letGo(request.img);
    request.failed = failed;
    if (failed) {
      fallback = new Image();
      fallback.src = localCatGif;
    }
  };
  request.img.onload = () => settle(false);
  request.img.onerror = () => settle(true);
  request.img.src = defaultCatGifUrl;
}

/** Whether `url` is the default walk and its early request has failed already. */
export function firstCatPictureFailed(url: string): boolean {
  return asked !== null && asked.failed && url === defaultCatGifUrl;
}

/** The page shows its first picture: from now on every picture is tried on its own. */
export function forgetFirstCatPicture(): void {
  letGo(asked?.img);
  letGo(fallback);
  asked = null;
  fallback = null;
}
