// How many pixels a picture may have to be drawn. The engine decodes a picture whole, four bytes
// a pixel, once it is drawn (or decode() asks for it), whatever size it is drawn at: a file of a
// few kilobytes can name 20000 × 20000 pixels, 1.6 GB decoded. A loaded picture's size is known
// before it is decoded (naturalWidth and naturalHeight of an element not yet drawn), so each is
// checked before it is shown. No imports: the build reads this module too.

/** 4096 × 4096 (64 MiB decoded): far beyond any size the app draws a picture at. */
export const maxPicturePixels = 4096 * 4096;

/** Whether a picture of this many pixels may be drawn. */
export function pictureFits(width: number, height: number, maxPixels: number = maxPicturePixels): boolean {
  return width * height <= maxPixels;
}

/** Whether an image element's picture has loaded and may be drawn; false while its size is unknown. */
export function loadedPictureFits(img: HTMLImageElement): boolean {
  return img.complete && img.naturalWidth > 0 && pictureFits(img.naturalWidth, img.naturalHeight);
}

/**
 * A plain picture element drawn only once its loaded size fits: give it `undrawnStyle`, a key
 * that changes with its address (a new address starts undrawn) and `drawIfFits` as its load
 * handler. One far larger is never drawn.
 */
export const undrawnStyle = { visibility: 'hidden' } as const;

export function drawIfFits(event: { currentTarget: HTMLImageElement }): void {
  const img = event.currentTarget;
  if (pictureFits(img.naturalWidth, img.naturalHeight)) img.style.visibility = '';
}
