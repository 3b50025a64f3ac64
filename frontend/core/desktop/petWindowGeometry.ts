// Where the cat window may stand and how large it may be: pure arithmetic over the monitor's
// work area, so that the window helpers only send what these give.

import { minimumPetWindowSide, petWindowSide } from './petSettingsRecord';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Extent {
  width: number;
  height: number;
}

/**
 * The cat window's side in logical pixels for a scale, at most the smaller side of the work
 * area (physical pixels) at its scale factor: a cat larger than the screen could not be kept
 * in it. A work area that makes no sense leaves the side as the scale asks.
 */
export function petWindowSideWithin(scale: unknown, workArea: Extent, scaleFactor: number): number {
  const side = petWindowSide(scale);
  const f = Number.isFinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1;
  const room = Math.floor(Math.min(workArea.width, workArea.height) / f);
  if (!Number.isFinite(room) || room < minimumPetWindowSide) return side;
  return Math.min(side, room);
}

// One axis: a span of `size` placed round the cat's span (at, side), centred on it, holding it
// whole where it can, and inside the work area's span (start, length) before anything else.
function placeSpan(at: number, side: number, size: number, start: number, length: number): number {
  let p = Math.round(at + (side - size) / 2);
  p = Math.min(Math.max(p, at + side - size), at);
  return Math.min(Math.max(p, start), Math.max(start, start + length - size));
}

/**
 * The cat window grown round the cat to hold `need` (all physical pixels): never smaller than
 * the cat's own window, never larger than the work area, inside the work area, and with the
 * cat where it stood whenever the work area leaves room for that.
 */
export function grownPetWindow(home: Rect, need: Extent, workArea: Rect): Rect {
  const width = Math.max(1, Math.min(Math.max(home.width, Math.ceil(need.width)), workArea.width));
  const height = Math.max(1, Math.min(Math.max(home.height, Math.ceil(need.height)), workArea.height));
  return {
    x: placeSpan(home.x, home.width, width, workArea.x, workArea.width),
    y: placeSpan(home.y, home.height, height, workArea.y, workArea.height),
    width,
    height,
  };
}

/** Where the notices stand in the grown cat window: above what they belong to, or below the cat. */
export type NoticeSide = 'above' | 'below';

export interface GrownRoom {
  /** The grown window (physical pixels). */
  rect: Rect;
  noticeSide: NoticeSide;
}

/**
 * The cat window grown (all physical pixels) for an open dialog that needs `dialog` (none when
 * no dialog shows) and a band of notices `band` large (width and height 0 when none shows), so
 * that the notices cover neither the dialog nor the cat. With a dialog the band lies above it, at
 * the window's top. Without one it lies above the cat, or below it where the work area leaves no
 * room above; where neither side has room (a cat as tall as the work area), below, over the
 * cat's feet rather than its head.
 */
export function grownPetRoom(home: Rect, dialog: Extent | null, band: Extent, workArea: Rect): GrownRoom {
  if (dialog) {
    const need = { width: Math.max(dialog.width, band.width), height: dialog.height + band.height };
    return { rect: grownPetWindow(home, need, workArea), noticeSide: 'above' };
  }
  const width = Math.max(1, Math.min(Math.max(home.width, Math.ceil(band.width)), workArea.width));
  const tall = Math.ceil(band.height);
  const height = Math.max(1, Math.min(home.height + tall, workArea.height));
  const x = placeSpan(home.x, home.width, width, workArea.x, workArea.width);
  const roomAbove = home.y - workArea.y;
  const noticeSide: NoticeSide = tall <= roomAbove ? 'above' : 'below';
  const wanted = noticeSide === 'above' ? home.y - tall : home.y;
  const y = Math.min(Math.max(wanted, workArea.y), Math.max(workArea.y, workArea.y + workArea.height - height));
  return { rect: { x, y, width, height }, noticeSide };
}
