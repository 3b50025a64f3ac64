import { describe, expect, it } from 'vitest';
import { grownPetWindow, petWindowSideWithin } from '../petWindowGeometry';

describe('petWindowSideWithin: the cat window is never larger than its work area', () => {
  const cases: [string, number, { width: number; height: number }, number, number][] = [
    ['300 % on 1280 × 800 is as tall as the screen', 300, { width: 1280, height: 800 }, 1, 800],
    ['300 % on 2560 × 1440 is as large as asked', 300, { width: 2560, height: 1440 }, 1, 960],
    ['300 % on 2560 × 1440 at scale factor 2 is the logical height', 300, { width: 2560, height: 1440 }, 2, 720],
    ['100 % on 1280 × 800 is left alone', 100, { width: 1280, height: 800 }, 1, 320],
    ['a portrait work area gives its width', 500, { width: 1000, height: 1900 }, 1, 1000],
    ['a work area that makes no sense leaves the scale', 300, { width: 0, height: 0 }, 1, 960],
  ];
  it.each(cases)('%s', (_name, scale, workArea, f, side) => {
    expect(petWindowSideWithin(scale, workArea, f)).toBe(side);
  });
});

describe('grownPetWindow: room for a dialog round the cat', () => {
  const screen = { x: 0, y: 0, width: 1280, height: 800 };
  const dialog = { width: 392, height: 440 };
  const cases: [string, { x: number; y: number; width: number; height: number }, { width: number; height: number }, typeof screen][] = [
    // Centred on the cat where the screen leaves room.
    ['a small cat in the middle', { x: 500, y: 300, width: 160, height: 160 }, dialog, { x: 384, y: 160, width: 392, height: 440 }],
    // In the bottom-right corner the window grows up and to the left, the cat keeps its place.
    ['a small cat in the corner', { x: 1104, y: 624, width: 160, height: 160 }, dialog, { x: 888, y: 360, width: 392, height: 440 }],
    ['a cat at the top-left', { x: 0, y: 0, width: 320, height: 320 }, dialog, { x: 0, y: 0, width: 392, height: 440 }],
    // A cat larger than the dialog: its own window, unchanged.
    ['a large cat', { x: 100, y: 0, width: 800, height: 800 }, dialog, { x: 100, y: 0, width: 800, height: 800 }],
    ['a need larger than the screen', { x: 600, y: 300, width: 160, height: 160 }, { width: 3000, height: 2000 }, screen],
  ];
  it.each(cases)('%s', (_name, home, need, expected) => {
    const grown = grownPetWindow(home, need, screen);
    expect(grown).toEqual(expected);
    // Inside the work area, and holding the cat whole.
    expect(grown.x).toBeGreaterThanOrEqual(0);
    expect(grown.y).toBeGreaterThanOrEqual(0);
    expect(grown.x + grown.width).toBeLessThanOrEqual(1280);
    expect(grown.y + grown.height).toBeLessThanOrEqual(800);
    if (need.width <= 1280 && need.height <= 800) {
      expect(home.x).toBeGreaterThanOrEqual(grown.x);
      expect(home.y).toBeGreaterThanOrEqual(grown.y);
      expect(home.x + home.width).toBeLessThanOrEqual(grown.x + grown.width);
      expect(home.y + home.height).toBeLessThanOrEqual(grown.y + grown.height);
    }
  });

  it('keeps to a work area that does not start at the origin', () => {
    const area = { x: 1280, y: 30, width: 1920, height: 1050 };
    expect(grownPetWindow({ x: 1290, y: 40, width: 160, height: 160 }, dialog, area)).toEqual({
      x: 1280, y: 30, width: 392, height: 440,
    });
  });
});
