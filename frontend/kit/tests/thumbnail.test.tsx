// Pictures of a list kept at the size they are drawn: decoded a few at a time, only near the view,
// the whole picture let go.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { Image } from '..';
import imageStyles from '../image/image.module.css';
import { createDecodeQueue } from '../image/decodeQueue';
import { coverCrop, drawnCopy, forgetCopies, scaleSteps } from '../image/drawnCopy';
import './setup';

/** A thumbnail's canvas, by its name (hidden, so unnamed for assistive technology, until drawn). */
const canvasOf = (name: string) => document.querySelector<HTMLCanvasElement>(`canvas[aria-label="${name}"]`)!;
const tick = () => act(() => new Promise<void>((r) => setTimeout(r, 0)));

describe('the decode queue', () => {
  it('runs two at a time in the order asked; a job dropped before its turn never runs; a failure frees its place', async () => {
    const queue = createDecodeQueue(2);
    const started: number[] = [];
    const finish: Array<(ok: boolean) => void> = [];
    const job = (n: number) => () =>
      new Promise<number>((resolve, reject) => {
        started.push(n);
        finish[n] = (ok) => (ok ? resolve(n) : reject(new Error(`job ${n}`)));
      });
    const drop = new AbortController();
    const results = [0, 1, 2, 3, 4].map((n) =>
      queue.run(job(n), n === 2 ? drop.signal : undefined).then(
        (v) => `done ${v}`,
        (e: Error) => e.name === 'AbortError' ? 'dropped' : e.message,
      ),
    );
    expect(started).toEqual([0, 1]);
    drop.abort();
    finish[0](false);
    await tick();
    expect(started).toEqual([0, 1, 3]);
    expect(queue.size).toEqual({ running: 2, waiting: 1 });
    finish[1](true);
    finish[3](true);
    await tick();
    finish[4](true);
    expect(await Promise.all(results)).toEqual(['job 0', 'done 1', 'dropped', 'done 3', 'done 4']);
    expect(queue.size).toEqual({ running: 0, waiting: 0 });
  });
});

describe('the cover crop', () => {
  it.each([
    { natural: [4096, 4096], box: [72, 72], crop: { sx: 0, sy: 0, sw: 4096, sh: 4096 } },
    { natural: [640, 320], box: [144, 144], crop: { sx: 160, sy: 0, sw: 320, sh: 320 } },
    { natural: [300, 600], box: [100, 100], crop: { sx: 0, sy: 150, sw: 300, sh: 300 } },
  ])('$natural in a box of $box takes $crop', ({ natural: [nw, nh], box: [w, h], crop }) => {
    expect(coverCrop(nw, nh, w, h)).toEqual(crop);
  });
});

describe('the scale steps', () => {
  it.each([
    { from: [4096, 4096], box: [144, 144], steps: [[2048, 2048], [1024, 1024], [512, 512], [256, 256], [144, 144]] },
    { from: [320, 320], box: [72, 72], steps: [[160, 160], [80, 80], [72, 72]] },
    { from: [100, 100], box: [72, 72], steps: [[72, 72]] },
    { from: [50, 50], box: [72, 72], steps: [[72, 72]] },
  ])('$from to $box goes through $steps', ({ from: [fw, fh], box: [w, h], steps }) => {
    expect(scaleSteps(fw, fh, w, h)).toEqual(steps);
  });
});

// A picture element that loads after a turn with the size its address names ("/4096x4096/a.png").
class FakeImage {
  static made: FakeImage[] = [];
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  decoding = '';
  naturalWidth = 0;
  naturalHeight = 0;
  src = '';
  constructor() {
    FakeImage.made.push(this);
    queueMicrotask(() => this.settle());
  }
  private settle() {
    setTimeout(() => {
      const size = /\/(\d+)x(\d+)\//.exec(this.src);
      if (!size) return this.onerror?.();
      this.naturalWidth = Number(size[1]);
      this.naturalHeight = Number(size[2]);
      this.onload?.();
    }, 0);
  }
  removeAttribute(name: string) {
    if (name === 'src') this.src = '';
  }
}

class FakeObserver {
  static all: FakeObserver[] = [];
  targets = new Set<Element>();
  constructor(private readonly callback: IntersectionObserverCallback) {
    FakeObserver.all.push(this);
  }
  observe(el: Element) {
    this.targets.add(el);
  }
  unobserve(el: Element) {
    this.targets.delete(el);
  }
  disconnect() {}
  static show(el: Element, isIntersecting: boolean) {
    for (const o of FakeObserver.all)
      if (o.targets.has(el)) act(() => o.callback([{ target: el, isIntersecting } as IntersectionObserverEntry], o as never));
  }
}

describe('a thumbnail', () => {
  let bitmaps: Array<{ args: unknown[]; resolve(): void }>;
  let drawn: Array<[number, number]>;
  beforeEach(() => {
    forgetCopies();
    FakeImage.made = [];
    // The observer of a scroll box is made once and kept (per document here).
    bitmaps = [];
    drawn = [];
    vi.stubGlobal('Image', FakeImage);
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    vi.stubGlobal('devicePixelRatio', 2);
    // The decode from the element waits for the test; the smaller steps after it do not.
    vi.stubGlobal(
      'createImageBitmap',
      (...args: unknown[]) =>
        new Promise((resolve) => {
          const options = args.at(-1) as { resizeWidth: number; resizeHeight: number };
          const bitmap = { width: options.resizeWidth, height: options.resizeHeight, close() {} };
          if (args[0] instanceof FakeImage) bitmaps.push({ args, resolve: () => resolve(bitmap) });
          else resolve(bitmap);
        }),
    );
    vi.spyOn(HTMLCanvasElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 72, height: 72 } as DOMRect);
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
      return { drawImage: () => drawn.push([this.width, this.height]) } as never;
    });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('loads nothing out of view; in view it keeps a copy of its box times the pixel ratio, the whole picture let go; out of view again its canvas is emptied', async () => {
    const onLoad = vi.fn();
    const { container } = render(<Image src="/4096x4096/a.png" alt="大图" width={96} height={96} thumbnail onLoad={onLoad} />);
    const canvas = canvasOf('大图');
    await tick();
    expect(FakeImage.made).toHaveLength(0);

    FakeObserver.show(canvas, true);
    await tick();
    expect(FakeImage.made).toHaveLength(1);
    await vi.waitFor(() => expect(bitmaps).toHaveLength(1));
    expect(bitmaps.map((b) => b.args.slice(1))).toEqual([[0, 0, 4096, 4096, { resizeWidth: 2048, resizeHeight: 2048, resizeQuality: 'high' }]]);
    bitmaps[0].resolve();
    await vi.waitFor(() => expect(drawn).toEqual([[144, 144]]));
    expect(FakeImage.made[0].src).toBe('');
    expect(onLoad).toHaveBeenCalledTimes(1);
    expect(container.firstElementChild!.classList.contains(imageStyles.loaded)).toBe(true);

    FakeObserver.show(canvas, false);
    expect([canvas.width, canvas.height]).toEqual([0, 0]);
    // Back in view: the kept copy, not a second decode.
    FakeObserver.show(canvas, true);
    expect(drawn).toEqual([[144, 144], [144, 144]]);
    expect(FakeImage.made).toHaveLength(1);
  });

  it.each([
    { src: '/4097x4096/a.png', why: 'over 4096 × 4096' },
    { src: '/broken.png', why: 'failing to load' },
  ])('a picture $why shows the failed box and is never scaled', async ({ src }) => {
    const onError = vi.fn();
    render(<Image src={src} alt="大图" width={96} height={96} thumbnail onError={onError} />);
    FakeObserver.show(canvasOf('大图'), true);
    await vi.waitFor(() => expect(onError).toHaveBeenCalledTimes(1));
    expect(bitmaps).toHaveLength(0);
    expect(screen.getByRole('img', { name: '大图' }).textContent).toBe('图片加载失败');
  });

  it('a list of ten in view decodes two at a time; one scrolled away before its turn is never loaded', async () => {
    render(
      <>
        {Array.from({ length: 10 }, (_, i) => (
          <Image key={i} src={`/4096x4096/${i}.png`} alt={`猫${i}`} width={96} height={96} thumbnail />
        ))}
      </>,
    );
    for (let i = 0; i < 10; i++) FakeObserver.show(canvasOf(`猫${i}`), true);
    await vi.waitFor(() => expect(bitmaps).toHaveLength(2));
    await tick();
    expect(bitmaps).toHaveLength(2);
    FakeObserver.show(canvasOf('猫9'), false);
    for (let round = 0; round < 10; round++) {
      const open = bitmaps.filter((b) => !(b as { done?: boolean }).done);
      expect(open.length).toBeLessThanOrEqual(2);
      for (const b of open) {
        (b as { done?: boolean }).done = true;
        b.resolve();
      }
      const made = bitmaps.length;
      if (made < 9) await vi.waitFor(() => expect(bitmaps.length).toBeGreaterThan(made));
    }
    await tick();
    expect(FakeImage.made.map((img) => img.src)).toEqual(Array(9).fill(''));
    expect(bitmaps).toHaveLength(9);
  });
});

describe('drawnCopy', () => {
  beforeEach(() => {
    forgetCopies();
    FakeImage.made = [];
    vi.stubGlobal('Image', FakeImage);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('makes a copy once per picture and size', async () => {
    vi.stubGlobal('createImageBitmap', async (...args: unknown[]) => {
      const o = args.at(-1) as { resizeWidth: number; resizeHeight: number };
      return { width: o.resizeWidth, height: o.resizeHeight, close() {} };
    });
    const a = await drawnCopy('/320x320/a.png', 144, 144);
    expect(await drawnCopy('/320x320/a.png', 144, 144)).toBe(a);
    expect((await drawnCopy('/320x320/a.png', 72, 72)).width).toBe(72);
    expect(FakeImage.made).toHaveLength(2);
  });
});
