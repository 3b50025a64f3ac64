// The cat window's first picture is in its document: the build writes a small script at the top
// of the body (firstCatPictureScript) that makes it while the document is parsed, for "/" only,
// with the page picture's own look. The default walk is asked for at once and, when it fails,
// the walk that travels with the application; the app's script starts once that picture is
// drawn (firstCatPictureDrawn), so the app's start no longer holds back the cat's first frame.
// The page's own picture takes over from it (handOverFirstCatPicture). Like the page's, it is
// drawn (and so decoded) only once its size is known to fit. No imports: the build reads this
// module too.

export const firstCatPictureId = 'first-cat-picture';

/** The cat page's picture classes. */
export const catPictureClasses = 'pet-cat pointer-events-none h-full w-full object-contain drop-shadow-lg';

// The document draws it before any style sheet has arrived: the look of catPictureClasses,
// written out, over the whole window.
const firstPictureStyle =
  'position:absolute;inset:0;width:100%;height:100%;object-fit:contain;pointer-events:none;' +
  'user-select:none;filter:drop-shadow(0 4px 4px rgb(0 0 0 / 0.15))';

/**
 * The script that makes the first picture; `walk` is the default walk, `local` the embedded one;
 * a picture of more than `maxPixels` pixels fails (maxPicturePixels of the kit).
 */
export function firstCatPictureScript(walk: string, local: string, maxPixels: number): string {
  // The addresses are build settings; none may close the script element.
  const text = (s: string) => JSON.stringify(s).replace(/</g, '\\u003c');
  return [
    `(function () {`,
    // Done once it has run: the body keeps only the page (a dialog makes the rest inert).
    `  if (document.currentScript) document.currentScript.remove();`,
    `  if (location.pathname !== '/') return;`,
    `  var img = document.createElement('img');`,
    `  img.id = ${text(firstCatPictureId)};`,
    `  img.className = 'pet-cat';`,
    `  img.style.cssText = ${text(firstPictureStyle)};`,
    `  img.alt = '';`,
    `  img.draggable = false;`,
    `  img.style.visibility = 'hidden';`,
    `  img.onerror = function () {`,
    `    img.onerror = null;`,
    `    img.setAttribute('data-failed', '');`,
    `    img.src = ${text(local)};`,
    `  };`,
    `  img.onload = function () {`,
    `    if (img.naturalWidth * img.naturalHeight > ${Number(maxPixels)}) {`,
    `      if (img.onerror) img.onerror();`,
    `      return;`,
    `    }`,
    `    img.style.visibility = '';`,
    `  };`,
    `  img.src = ${text(walk)};`,
    `  document.body.appendChild(img);`,
    `})();`,
  ].join('\n');
}

/** The first picture of this document, if it has one still. */
export function firstCatPicture(): HTMLImageElement | null {
  if (typeof document === 'undefined') return null;
  const img = document.getElementById(firstCatPictureId);
  return img instanceof HTMLImageElement ? img : null;
}

/**
 * Resolves once the first picture has loaded and a frame with it has been drawn, or after
 * `capMs` (a slow back end, a hidden window that draws no frame), or at once without one.
 */
export function firstCatPictureDrawn(capMs = 200): Promise<void> {
  const img = firstCatPicture();
  if (!img) return Promise.resolve();
  return new Promise((resolve) => {
    const cap = setTimeout(resolve, capMs);
    // The frame is drawn after the animation-frame callbacks: the task after them comes once it is.
    const drawn = () =>
      requestAnimationFrame(() =>
        setTimeout(() => {
          clearTimeout(cap);
          resolve();
        }, 0),
      );
    if (img.complete && img.naturalWidth > 0) drawn();
    else img.addEventListener('load', drawn, { once: true });
  });
}

/**
 * The page shows its own picture: the first one gives way once `img` can be drawn, so the
 * window is never without a cat; when the page draws none (a hidden cat) it goes at once. A page
 * picture that fails leaves the hand-over to the next one.
 */
export function handOverFirstCatPicture(img: HTMLImageElement | null): void {
  const first = firstCatPicture();
  if (!first) return;
  const remove = () => {
    first.onerror = null;
    first.remove();
  };
  if (!img || typeof img.decode !== 'function') {
    remove();
    return;
  }
  img.decode().then(remove, () => {});
}
