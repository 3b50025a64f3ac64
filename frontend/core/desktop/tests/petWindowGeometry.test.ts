import { describe, expect, it } from 'vitest';
import { grownPetRoom, grownPetWindow, petWindowSideWithin } from '../petWindowGeometry';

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

describe('grownPetRoom: notices beside the dialog or the cat, over neither', () => {
  const screen = { x: 0, y: 0, width: 1280, height: 800 };
  const band = { width: 408, height: 112 };
  const overlaps = (a: { top: number; bottom: number }, b: { top: number; bottom: number }) => a.top < b.bottom && b.top < a.bottom;
  type Case = [string, { x: number; y: number; width: number; height: number }, 'above' | 'below', number];
  const cases: Case[] = [
    ['a cat in the bottom-right corner: above it', { x: 944, y: 464, width: 320, height: 320 }, 'above', 352],
    ['a cat at the top of the screen: below it', { x: 400, y: 0, width: 320, height: 320 }, 'below', 0],
    ['a cat 100 px from the top: below it, no room above', { x: 400, y: 100, width: 320, height: 320 }, 'below', 100],
    ['a small cat just low enough: above it', { x: 0, y: 112, width: 160, height: 160 }, 'above', 0],
  ];
  it.each(cases)('%s', (_name, home, side, y) => {
    const { rect, noticeSide } = grownPetRoom(home, null, band, screen);
    expect(noticeSide).toBe(side);
    expect(rect.y).toBe(y);
    expect(rect.height).toBe(home.height + band.height);
    expect(rect.width).toBe(Math.max(home.width, band.width));
    // The band, in the window's part beside the cat, does not reach the cat.
    const cat = { top: home.y, bottom: home.y + home.height };
    const notices = side === 'above' ? { top: rect.y, bottom: rect.y + band.height } : { top: cat.bottom, bottom: cat.bottom + band.height };
    expect(overlaps(notices, cat)).toBe(false);
    expect(rect.x).toBeGreaterThanOrEqual(0);
    expect(rect.x + rect.width).toBeLessThanOrEqual(1280);
    expect(rect.y + rect.height).toBeLessThanOrEqual(800);
  });

  it('a cat as tall as the work area leaves no room on either side: the band goes below, over its feet', () => {
    const { rect, noticeSide } = grownPetRoom({ x: 100, y: 10, width: 760, height: 760 }, null, band, screen);
    expect(noticeSide).toBe('below');
    expect(rect).toEqual({ x: 100, y: 0, width: 760, height: 800 });
  });

  it('with a dialog the band is added above it, the window grown round the cat as before', () => {
    const home = { x: 944, y: 464, width: 320, height: 320 };
    const dialog = { width: 392, height: 440 };
    const { rect, noticeSide } = grownPetRoom(home, dialog, band, screen);
    expect(noticeSide).toBe('above');
    expect(rect).toEqual(grownPetWindow(home, { width: 408, height: 552 }, screen));
    // Without notices it is the window the dialog alone asks for.
    expect(grownPetRoom(home, dialog, { width: 0, height: 0 }, screen).rect).toEqual(grownPetWindow(home, dialog, screen));
  });
});
