// A picture kept at the size it is drawn at. The engine keeps a picture decoded whole for as
// long as an element shows it, whatever the element's size: a card of 72 px showing a
// 4096 × 4096 upload holds 64 MiB. Here the picture is loaded by an element of its own, checked
// for size before anything decodes it, scaled once to the box (cropped to cover it, as the
// element's `object-fit: cover` did) and the element let go, so the engine may drop the whole
// picture; the copy costs width × height × 4 bytes.

import { abortError, createDecodeQueue } from './decodeQueue';
import { pictureFits } from './pictureSize';

export type DrawnCopy = ImageBitmap | HTMLCanvasElement;

/** Two at a time: each decodes its picture whole while it runs. */
export const decodeQueue = createDecodeQueue(2);

/** What the copies may hold in all; the least recently drawn go first. */
export const copyCacheBytes = 48 * 1024 * 1024;

export class PictureTooLargeError extends Error {
  constructor(width: number, height: number) {
    super(`picture of ${width} × ${height} refused`);
    this.name = 'PictureTooLargeError';
  }
}

const copies = new Map<string, { copy: DrawnCopy; bytes: number }>();
let cachedBytes = 0;

const keyOf = (src: string, width: number, height: number) => `${width}x${height} ${src}`;

/** The copy of `src` at width × height device pixels made earlier, if still kept. */
export function keptCopy(src: string, width: number, height: number): DrawnCopy | undefined {
  const key = keyOf(src, width, height);
  const entry = copies.get(key);
  if (!entry) return undefined;
  copies.delete(key);
  copies.set(key, entry);
  return entry.copy;
}

function keep(src: string, width: number, height: number, copy: DrawnCopy): void {
  const key = keyOf(src, width, height);
  const bytes = width * height * 4;
  const old = copies.get(key);
  if (old) {
    cachedBytes -= old.bytes;
    copies.delete(key);
  }
  copies.set(key, { copy, bytes });
  cachedBytes += bytes;
  for (const [k, entry] of copies) {
    if (cachedBytes <= copyCacheBytes || k === key) break;
    copies.delete(k);
    cachedBytes -= entry.bytes;
    if ('close' in entry.copy) entry.copy.close();
  }
}

/** Forgets every kept copy (tests). */
export function forgetCopies(): void {
  copies.clear();
  cachedBytes = 0;
}

/** The part of a natural-size picture that covers a box of that shape, centred. */
export function coverCrop(naturalWidth: number, naturalHeight: number, width: number, height: number) {
  const scale = Math.max(width / naturalWidth, height / naturalHeight);
  const sw = Math.min(naturalWidth, width / scale);
  const sh = Math.min(naturalHeight, height / scale);
  return { sx: (naturalWidth - sw) / 2, sy: (naturalHeight - sh) / 2, sw, sh };
}

function loadElement(src: string, signal?: AbortSignal): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new window.Image();
    img.decoding = 'async';
    const done = () => {
      img.onload = null;
      img.onerror = null;
      signal?.removeEventListener('abort', abort);
    };
    const abort = () => {
      done();
      img.removeAttribute('src');
      reject(abortError());
    };
    img.onload = () => {
      done();
      resolve(img);
    };
    img.onerror = () => {
      done();
      reject(new Error(`picture failed to load: ${src}`));
    };
    signal?.addEventListener('abort', abort, { once: true });
    img.src = src;
  });
}

/**
 * The sizes a picture is scaled through: halved (never below the box) until the last step is the
 * box. The engine scales in one step from its neighbouring pixels only, so a picture several
 * times larger than its box would come out with broken lines.
 */
export function scaleSteps(fromWidth: number, fromHeight: number, width: number, height: number): Array<[number, number]> {
  const steps: Array<[number, number]> = [];
  let w = fromWidth;
  let h = fromHeight;
  do {
    w = Math.max(width, Math.round(w / 2));
    h = Math.max(height, Math.round(h / 2));
    steps.push([w, h]);
  } while (w > width || h > height);
  return steps;
}

async function scale(img: HTMLImageElement, width: number, height: number): Promise<DrawnCopy> {
  const { sx, sy, sw, sh } = coverCrop(img.naturalWidth, img.naturalHeight, width, height);
  const steps = scaleSteps(sw, sh, width, height);
  if (typeof createImageBitmap === 'function') {
    let current: ImageBitmap | undefined;
    try {
      for (const [w, h] of steps) {
        const options: ImageBitmapOptions = { resizeWidth: w, resizeHeight: h, resizeQuality: 'high' };
        const next = current ? await createImageBitmap(current, options) : await createImageBitmap(img, sx, sy, sw, sh, options);
        current?.close();
        current = next;
      }
      if (current) return current;
    } catch {
      current?.close();
      // An engine without the resize options: drawn below.
    }
  }
  let source: CanvasImageSource = img;
  let from = { x: sx, y: sy, w: sw, h: sh };
  let canvas: HTMLCanvasElement | undefined;
  for (const [w, h] of steps) {
    const next = document.createElement('canvas');
    next.width = w;
    next.height = h;
    const context = next.getContext('2d');
    if (!context) throw new Error('no 2d context');
    context.imageSmoothingQuality = 'high';
    context.drawImage(source, from.x, from.y, from.w, from.h, 0, 0, w, h);
    if (canvas) canvas.width = 0;
    canvas = next;
    source = next;
    from = { x: 0, y: 0, w, h };
  }
  return canvas!;
}

/**
 * `src` scaled to width × height device pixels: a kept copy at once, else loaded, size-checked
 * and scaled in the decode queue. Rejects with `PictureTooLargeError` for a picture over the
 * limit (never decoded), an Error when it fails to load, an AbortError when aborted first.
 */
export async function drawnCopy(src: string, width: number, height: number, signal?: AbortSignal): Promise<DrawnCopy> {
  const kept = keptCopy(src, width, height);
  if (kept) return kept;
  return decodeQueue.run(async () => {
    const again = keptCopy(src, width, height);
    if (again) return again;
    const img = await loadElement(src, signal);
    try {
      if (!pictureFits(img.naturalWidth, img.naturalHeight)) throw new PictureTooLargeError(img.naturalWidth, img.naturalHeight);
      const copy = await scale(img, width, height);
      keep(src, width, height, copy);
      return copy;
    } finally {
      // Nothing holds the whole picture any more.
      img.removeAttribute('src');
    }
  }, signal);
}
