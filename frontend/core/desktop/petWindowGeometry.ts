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
