// The cat window's first picture, made by the script the build writes into the document, and
// the app's start held back until it is drawn.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent } from '@testing-library/react';
import { firstCatPicture, firstCatPictureDrawn, firstCatPictureScript } from '../firstPictureMarkup';
import { maxPicturePixels } from '@/kit/image/pictureSize';

const walk = 'http://127.0.0.1:9/static/walk.gif';
const local = 'purrbox://localhost/assets/cat-walk.gif';
const runScript = () => new Function(firstCatPictureScript(walk, local, maxPicturePixels))();

afterEach(() => {
  firstCatPicture()?.remove();
  window.history.replaceState(null, '', '/');
  vi.useRealTimers();
});

describe('the first picture', () => {
  it.each([
    { path: '/', made: true },
    { path: '/preference', made: false },
    { path: '/login', made: false },
  ])('on $path: made $made', ({ path, made }) => {
    window.history.replaceState(null, '', path);
    runScript();
    expect(firstCatPicture() !== null).toBe(made);
  });

  it('asks for the default walk, and the embedded one once that fails, marking the failure', () => {
    runScript();
    const img = firstCatPicture()!;
    expect(img.getAttribute('src')).toBe(walk);
    expect(img.alt).toBe('');
    fireEvent.error(img);
    expect(img.getAttribute('src')).toBe(local);
    expect(img.hasAttribute('data-failed')).toBe(true);
    // The embedded walk failing as well is left alone.
    fireEvent.error(img);
    expect(img.getAttribute('src')).toBe(local);
  });
});

describe('a first picture far larger than the window', () => {
  // Hidden until its size is known: drawn, the engine would decode it whole.
  it.each([
    { side: 640, shown: walk },
    { side: 4096, shown: walk },
    { side: 20000, shown: local },
  ])('a default walk of $side × $side shows $shown', ({ side, shown }) => {
    runScript();
    const img = firstCatPicture()!;
    expect(img.style.visibility).toBe('hidden');
    Object.defineProperties(img, { naturalWidth: { value: side, configurable: true }, naturalHeight: { value: side, configurable: true } });
    fireEvent.load(img);
    expect([img.getAttribute('src'), img.hasAttribute('data-failed')]).toEqual([shown, shown === local]);
    if (shown === local) {
      expect(img.style.visibility).toBe('hidden');
      Object.defineProperties(img, { naturalWidth: { value: 640 }, naturalHeight: { value: 640 } });
      fireEvent.load(img);
    }
    expect(img.style.visibility).toBe('');
  });
});

describe('firstCatPictureDrawn', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame'] });
    runScript();
  });
  const settled = (p: Promise<void>) => {
    let done = false;
    void p.then(() => (done = true));
    return () => done;
  };

  it('waits for the picture to load and a frame to be drawn with it', async () => {
    const done = settled(firstCatPictureDrawn(200));
    await vi.advanceTimersByTimeAsync(50);
    expect(done()).toBe(false);
    fireEvent.load(firstCatPicture()!);
    await vi.advanceTimersByTimeAsync(20);
    expect(done()).toBe(true);
  });

  it('gives up on a picture that does not come, and needs none where there is none', async () => {
    const slow = settled(firstCatPictureDrawn(200));
    await vi.advanceTimersByTimeAsync(199);
    expect(slow()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(slow()).toBe(true);
    firstCatPicture()!.remove();
    const none = settled(firstCatPictureDrawn(200));
    await vi.advanceTimersByTimeAsync(0);
    expect(none()).toBe(true);
  });
});
