// The cat page's timings, pictures, pointer and hover handling under fake timers, outside the
// shell and as window "main" of the shell stand-in.

import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent } from '@testing-library/react';
import { firstCatPictureId, firstCatPictureScript } from '@/core/desktop/firstPictureMarkup';
import catWalk from '@/assets/cat-walk.gif';
import { catBubbleTexts } from '../catStates';
import { maxPicturePixels } from '@/kit/image/pictureSize';
import { flush, mountCatPage, type MountedCatPage } from './mountCatPage';

const cuteGif = 'http://127.0.0.1:9/cute.gif';
const ownCat = '20000000-0000-4000-8000-000000000003';

let mounted: MountedCatPage | undefined;
// The first import transforms the whole page tree; later fresh copies reuse that work.
beforeAll(() => import('../DesktopCatPage'), 60000);
beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const pointerArea = (page: MountedCatPage) => page.root.querySelector('.cursor-grab') as HTMLElement;

function press(page: MountedCatPage, x: number, y: number, pointerId = 1) {
  fireEvent.pointerDown(pointerArea(page), { button: 0, pointerId, screenX: x, screenY: y });
}
function moveTo(page: MountedCatPage, x: number, y: number, pointerId = 1, buttons = 1) {
  fireEvent.pointerMove(pointerArea(page), { pointerId, buttons, screenX: x, screenY: y });
}
function release(page: MountedCatPage, x: number, y: number, pointerId = 1) {
  fireEvent.pointerUp(pointerArea(page), { button: 0, pointerId, screenX: x, screenY: y });
}
const click = (page: MountedCatPage) => {
  press(page, 10, 10);
  release(page, 10, 10);
};

/** Opens the cat menu and chooses an item in it. */
async function choose(page: MountedCatPage, itemId: string) {
  page.shell!.onPopup = () => itemId;
  fireEvent.contextMenu(page.root);
  await flush();
  await flush();
}

describe('states and bubbles', () => {
  it('a click greets for 1.2 s; the bubble stays 2.5 s', async () => {
    mounted = await mountCatPage();
    click(mounted);
    await flush();
    expect(mounted.state()).toBe('greet');
    expect(catBubbleTexts.greet).toContain(mounted.bubble());
    await flush(1199);
    expect(mounted.state()).toBe('greet');
    await flush(1);
    expect(mounted.state()).toBe('idle');
    await flush(1299);
    expect(mounted.bubble()).not.toBeNull();
    await flush(1);
    expect(mounted.bubble()).toBeNull();
  });

  it.each([
    ['pet', 'pet', 1500, catBubbleTexts.pet],
    ['feed', 'eat', 2000, catBubbleTexts.eat],
  ])('menu "%s": state %s for %s ms with its bubble, in a new picture element', async (item, state, ms, texts) => {
    mounted = await mountCatPage({ shell: {} });
    const before = mounted.picture();
    const address = before!.getAttribute('src');
    await choose(mounted, item);
    expect(mounted.state()).toBe(state);
    expect(texts).toContain(mounted.bubble());
    expect(mounted.picture()).not.toBe(before);
    expect(mounted.picture()!.getAttribute('src')).toBe(address);
    // The old element let go of the picture, so the engine restarts the shared animation.
    expect(before!.hasAttribute('src')).toBe(false);
    await flush(ms - 1);
    expect(mounted.state()).toBe(state);
    await flush(1);
    expect(mounted.state()).toBe('idle');
  });

  it('"撒娇" with a built-in cat shows "cute" with the walk picture, back to idle after the dwell', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    mounted = await mountCatPage({ shell: {} });
    const walk = mounted.picture()!.getAttribute('src');
    await choose(mounted, 'cute');
    expect(mounted.state()).toBe('cute');
    expect(mounted.picture()!.getAttribute('src')).toBe(walk);
    expect(catBubbleTexts.cute).toContain(mounted.bubble());
    await flush(5999);
    expect(mounted.state()).toBe('cute');
    await flush(1);
    expect(mounted.state()).toBe('idle');
    // Without a cute picture nothing else changes the state.
    await flush(60000);
    expect(mounted.state()).toBe('idle');
  });

  it('with a cute picture the cat alternates idle (8–15 s) and cute (4–8 s, with a bubble)', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0);
    mounted = await mountCatPage({ settings: { desktopCatCuteGifUrl: cuteGif } });
    const walk = mounted.picture()!.getAttribute('src');
    expect(walk).not.toBe(cuteGif);
    // The scheduler started when the stored cute picture arrived: 8 s of idle.
    await flush(7999);
    expect(mounted.state()).toBe('idle');
    await flush(1);
    expect(mounted.state()).toBe('cute');
    expect(mounted.picture()!.getAttribute('src')).toBe(cuteGif);
    expect(mounted.bubble()).toBe(catBubbleTexts.cute[0]);
    await flush(3999);
    expect(mounted.state()).toBe('cute');
    await flush(1);
    expect(mounted.state()).toBe('idle');
    expect(mounted.picture()!.getAttribute('src')).toBe(walk);
    expect(mounted.bubble()).toBeNull();
    await flush(8000);
    expect(mounted.state()).toBe('cute');
  });

  it('a click during cute greets for 1.2 s; the scheduler keeps its own time', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0);
    mounted = await mountCatPage({ settings: { desktopCatCuteGifUrl: cuteGif } });
    await flush(8000);
    expect(mounted.state()).toBe('cute');
    await flush(1000);
    click(mounted);
    await flush();
    expect(mounted.state()).toBe('greet');
    expect(catBubbleTexts.greet).toContain(mounted.bubble());
    await flush(1200);
    expect(mounted.state()).toBe('idle');
    // The scheduler's tick (4 s after cute began) picks among the others: cute again.
    await flush(1799);
    expect(mounted.state()).toBe('idle');
    await flush(1);
    expect(mounted.state()).toBe('cute');
  });

  it('a tick that falls inside a one-shot state waits in steps of 1.5 s', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0);
    mounted = await mountCatPage({ shell: {}, settings: { desktopCatCuteGifUrl: cuteGif } });
    await flush(7000);
    await choose(mounted, 'feed'); // eat for 2 s: the tick at 8 s finds it busy
    await flush(1000);
    expect(mounted.state()).toBe('eat');
    await flush(1000);
    expect(mounted.state()).toBe('idle');
    await flush(499); // retry at 9.5 s
    expect(mounted.state()).toBe('idle');
    await flush(1);
    expect(mounted.state()).toBe('cute');
  });

  it('the same text again does not restart the bubble; another text does', async () => {
    const random = vi.spyOn(Math, 'random').mockReturnValue(0);
    mounted = await mountCatPage();
    click(mounted);
    await flush(2000);
    click(mounted); // the same text
    await flush(499);
    expect(mounted.bubble()).toBe(catBubbleTexts.greet[0]);
    await flush(1);
    expect(mounted.bubble()).toBeNull();
    click(mounted);
    await flush(2000);
    random.mockReturnValue(0.5);
    click(mounted); // another text: 2.5 s from now
    await flush(2499);
    expect(mounted.bubble()).toBe(catBubbleTexts.greet[1]);
    await flush(1);
    expect(mounted.bubble()).toBeNull();
  });

  it('idles without any timer or animation frame of its own', async () => {
    mounted = await mountCatPage({ shell: {} });
    click(mounted);
    await flush(3000);
    await flush(1000); // the store's save and the tray's refresh, if any
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('picture', () => {
  it('a failing picture gives way to the local animation until the cat changes', async () => {
    mounted = await mountCatPage({ shell: {} });
    const walk = mounted.picture()!.getAttribute('src')!;
    fireEvent.error(mounted.picture()!);
    await flush();
    expect(mounted.picture()!.getAttribute('src')).toBe(mounted.localCatGif);
    expect(mounted.picture()!.alt).toBe('purrbox');
    // The local one failing too is left alone.
    fireEvent.error(mounted.picture()!);
    await flush();
    expect(mounted.picture()!.getAttribute('src')).toBe(mounted.localCatGif);
    // Another desktop cat arrives by broadcast: its picture is tried.
    const other = 'http://127.0.0.1:9/other-walk.gif';
    await act(async () => {
      await mounted!.shell!.invoke('preference', 'plugin:event|emit', {
        event: 'pet-settings-changed',
        payload: { desktopCatId: ownCat, desktopCatGifUrl: other },
      });
    });
    await flush();
    expect(walk).not.toBe(other);
    expect(mounted.picture()!.getAttribute('src')).toBe(other);
  });

  // Its size is known once it has loaded, before it is drawn: one far larger than the window
  // (a 20000 × 20000 still is 1.6 GB decoded) is neither drawn nor decoded for the hand-over.
  it('a stored walk far larger than the window gives way to the local animation without being drawn or decoded', async () => {
    const decoded: string[] = [];
    const had = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'decode');
    Object.defineProperty(HTMLImageElement.prototype, 'decode', {
      configurable: true,
      value(this: HTMLImageElement) {
        decoded.push(this.getAttribute('src')!);
        return Promise.resolve();
      },
    });
    const sized = (img: HTMLImageElement, side: number) =>
      Object.defineProperties(img, { naturalWidth: { value: side }, naturalHeight: { value: side } });
    const huge = 'http://127.0.0.1:9/static/huge.png';
    try {
      mounted = await mountCatPage({
        settings: { desktopCatId: ownCat, desktopCatGifUrl: huge },
        beforePage: (desktop) => {
          new Function(firstCatPictureScript(desktop.defaultCatGifUrl, catWalk, maxPicturePixels))();
          const first = document.getElementById(firstCatPictureId) as HTMLImageElement;
          fireEvent.load(sized(first, 640));
        },
      });
      const picture = mounted.picture()!;
      expect([picture.getAttribute('src'), picture.style.visibility]).toEqual([huge, 'hidden']);
      fireEvent.load(sized(picture, 20000));
      await flush();
      const local = mounted.picture()!;
      expect(local.getAttribute('src')).toBe(mounted.localCatGif);
      expect(decoded).toEqual([]);
      // The first picture stays until the local one can be drawn.
      expect(document.getElementById(firstCatPictureId)).not.toBeNull();
      fireEvent.load(sized(local, 640));
      await flush();
      expect([local.style.visibility, decoded]).toEqual(['', [mounted.localCatGif]]);
      expect(document.getElementById(firstCatPictureId)).toBeNull();
    } finally {
      document.getElementById(firstCatPictureId)?.remove();
      if (had) Object.defineProperty(HTMLImageElement.prototype, 'decode', had);
      else delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
    }
  });

  it("the document's first picture: a failed default walk shows the local one at once; it gives way once the page's picture can be drawn", async () => {
    // The document's own first picture, as the script the build writes into it makes it; the
    // pictures' decoding is held by the test.
    const decoding: Array<() => void> = [];
    const had = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'decode');
    Object.defineProperty(HTMLImageElement.prototype, 'decode', {
      configurable: true,
      value: () => new Promise<void>((resolve) => decoding.push(resolve)),
    });
    const firstPicture = () => document.getElementById(firstCatPictureId) as HTMLImageElement | null;
    const local = new URL(catWalk, window.location.href).href;
    try {
      const cases = [
        { failed: true, first: 'local' },
        { failed: false, first: 'default' },
      ] as const;
      for (const { failed, first } of cases) {
        decoding.length = 0;
        let walk = '';
        mounted = await mountCatPage({
          shell: {},
          beforePage: (desktop) => {
            walk = desktop.defaultCatGifUrl;
            new Function(firstCatPictureScript(walk, local, maxPicturePixels))();
            if (failed) fireEvent.error(firstPicture()!);
          },
        });
        expect(mounted.localCatGif).toBe(local);
        expect(firstPicture()!.getAttribute('src'), `${first}`).toBe(failed ? local : walk);
        expect(mounted.picture()!.getAttribute('src'), `${first}`).toBe(first === 'local' ? local : walk);
        // Until the page's picture has loaded and can be drawn, the first one stays.
        await flush();
        fireEvent.load(mounted.picture()!);
        await flush();
        expect(firstPicture(), `${first}`).not.toBeNull();
        decoding.forEach((resolve) => resolve());
        await flush();
        expect(firstPicture(), `${first}`).toBeNull();
        mounted.unmount();
        mounted = undefined;
      }
      // A failed first picture does not stand for another cat's: a stored walk is tried.
      const stored = 'http://127.0.0.1:9/stored-walk.gif';
      mounted = await mountCatPage({
        settings: { desktopCatId: ownCat, desktopCatGifUrl: stored },
        beforePage: (desktop) => {
          new Function(firstCatPictureScript(desktop.defaultCatGifUrl, local, maxPicturePixels))();
          fireEvent.error(firstPicture()!);
        },
      });
      await flush();
      expect(mounted.picture()!.getAttribute('src')).toBe(stored);
      fireEvent.load(mounted.picture()!);
      decoding.forEach((resolve) => resolve());
      await flush();
      expect(firstPicture()).toBeNull();
      mounted.unmount();
      // A cat hidden from the start draws no picture: the first one goes at once.
      const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
      mounted = await mountCatPage({
        beforePage: (desktop) => new Function(firstCatPictureScript(desktop.defaultCatGifUrl, local, maxPicturePixels))(),
      });
      await flush();
      expect(mounted.picture()).toBeNull();
      expect(firstPicture()).toBeNull();
      visibility.mockRestore();
    } finally {
      firstPicture()?.remove();
      if (had) Object.defineProperty(HTMLImageElement.prototype, 'decode', had);
      else delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
    }
  });

  it('no picture is drawn while the page is hidden', async () => {
    mounted = await mountCatPage();
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    await flush();
    expect(mounted.picture()).toBeNull();
    visibility.mockReturnValue('visible');
    document.dispatchEvent(new Event('visibilitychange'));
    await flush();
    expect(mounted.picture()).not.toBeNull();
  });
});

describe('pointer', () => {
  const cases = [
    { ratio: 1, scaleFactor: 1, drag: [100, 50], moved: [100, 50] },
    { ratio: 1.5, scaleFactor: 1.5, drag: [100, 50], moved: [150, 75] },
  ];
  it.each(cases)('a drag at device pixel ratio $ratio moves the window by $moved and stores it', async ({ ratio, drag, moved }) => {
    mounted = await mountCatPage({ shell: {}, devicePixelRatio: ratio, settings: { position: { x: 600, y: 400 } } });
    const shell = mounted.shell!;
    const start = { ...shell.window('main').position };
    expect(start).toEqual({ x: 600, y: 400 });
    press(mounted, 500, 500);
    await flush();
    moveTo(mounted, 503, 503); // under the threshold
    await flush();
    expect(shell.calls('plugin:window|set_position', 'main').length).toBe(1); // the stored position, at start
    moveTo(mounted, 500 + drag[0] / 2, 500 + drag[1] / 2);
    moveTo(mounted, 500 + drag[0], 500 + drag[1]);
    await flush();
    expect(shell.window('main').position).toEqual({ x: start.x + moved[0], y: start.y + moved[1] });
    expect(shell.storeFile('pet-settings.json')).toMatchObject({ settings: { position: { x: 600, y: 400 } } });
    release(mounted, 500 + drag[0], 500 + drag[1]);
    await flush(200);
    expect(shell.storeFile('pet-settings.json')).toMatchObject({
      settings: { position: { x: start.x + moved[0], y: start.y + moved[1] } },
    });
    expect(mounted.state()).toBe('idle'); // a drag does not greet
  });

  // The window's position is answered late: after the moves, or only after the release.
  it.each(['moves', 'release'] as const)('a position answered after the %s still moves the window to the pointer and stores it', async (after) => {
    mounted = await mountCatPage({ shell: {}, settings: { position: { x: 600, y: 400 } } });
    const shell = mounted.shell!;
    const answer = shell.holdCommand('plugin:window|outer_position');
    press(mounted, 500, 500);
    moveTo(mounted, 550, 520);
    moveTo(mounted, 600, 550);
    await flush();
    expect(shell.window('main').position).toEqual({ x: 600, y: 400 });
    if (after === 'release') release(mounted, 600, 550);
    answer();
    await flush();
    expect(shell.window('main').position).toEqual({ x: 700, y: 450 });
    if (after === 'moves') release(mounted, 600, 550);
    await flush(200);
    expect(shell.storeFile('pet-settings.json')).toMatchObject({ settings: { position: { x: 700, y: 450 } } });
    expect(mounted.state()).toBe('idle');
  });

  it.each([
    [true, { x: 1600, y: 720 }],
    [false, { x: 1800, y: 900 }],
  ])('a drop partly outside the work area with keepInScreen %s stores %j', async (keepInScreen, stored) => {
    mounted = await mountCatPage({ shell: {}, settings: { keepInScreen, position: { x: 1500, y: 600 } } });
    press(mounted, 0, 0);
    await flush();
    moveTo(mounted, 300, 300);
    await flush();
    release(mounted, 300, 300);
    await flush(200);
    expect(mounted.shell!.storeFile('pet-settings.json')).toMatchObject({ settings: { position: stored } });
    expect(mounted.shell!.window('main').position).toEqual(stored);
  });

  // The release of a drag lost on its way: the drag ends at the first sign of it, where the
  // pointer let go, and the next click greets instead of ending a stale drag.
  it.each([
    ['a move with no button held at the drop point', (page: MountedCatPage) => moveTo(page, 600, 550, 1, 0)],
    ['a pointercancel', (page: MountedCatPage) => fireEvent.pointerCancel(pointerArea(page), { pointerId: 1, screenX: 600, screenY: 550 })],
    ['a lostpointercapture', (page: MountedCatPage) => fireEvent.lostPointerCapture(pointerArea(page), { pointerId: 1, screenX: 600, screenY: 550 })],
  ])('a drag ends at %s: the window stays where the cat was dropped and the next click greets', async (_name, end) => {
    mounted = await mountCatPage({ shell: {}, settings: { position: { x: 600, y: 400 } } });
    const shell = mounted.shell!;
    press(mounted, 500, 500);
    await flush();
    moveTo(mounted, 550, 520);
    moveTo(mounted, 600, 550);
    await flush();
    end(mounted);
    await flush(200);
    expect(shell.window('main').position).toEqual({ x: 700, y: 450 });
    expect(shell.storeFile('pet-settings.json')).toMatchObject({ settings: { position: { x: 700, y: 450 } } });
    expect(mounted.state()).toBe('idle');
    // The next press, then its release: a click.
    press(mounted, 650, 600);
    await flush();
    release(mounted, 650, 600);
    await flush();
    expect(mounted.state()).toBe('greet');
    expect(shell.window('main').position).toEqual({ x: 700, y: 450 });
  });

  it('a press that moves less than 6 page pixels greets and stores nothing', async () => {
    mounted = await mountCatPage({ shell: {} });
    press(mounted, 100, 100);
    await flush();
    moveTo(mounted, 104, 103); // 5 pixels away
    release(mounted, 104, 103);
    await flush(200);
    expect(mounted.state()).toBe('greet');
    expect(mounted.shell!.storeFile('pet-settings.json')).toBeUndefined();
  });

  it('with passThrough nothing answers: no greeting, no drag, no menu', async () => {
    mounted = await mountCatPage({ settings: { passThrough: true } });
    const shell = mounted.shell!;
    const moves = shell.calls('plugin:window|set_position').length;
    press(mounted, 0, 0);
    moveTo(mounted, 100, 100);
    release(mounted, 100, 100);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    mounted.root.dispatchEvent(event);
    await flush(200);
    expect(event.defaultPrevented).toBe(true);
    expect(mounted.state()).toBe('idle');
    expect(shell.calls('plugin:window|set_position').length).toBe(moves);
    expect(shell.popups).toEqual([]);
  });
});

describe('hide on hover', () => {
  const inside = { x: 1700, y: 800 };
  const outside = { x: 100, y: 100 };
  const ignoreCursor = (page: MountedCatPage) => page.shell!.window('main').ignoreCursorEvents;

  it.each([
    [0, 0],
    [1.5, 1500],
  ])('with a delay of %s s the cat hides %s ms after the pointer enters, and shows when it leaves', async (delay, ms) => {
    mounted = await mountCatPage({ shell: { cursor: outside }, settings: { hideOnHover: true, hideOnHoverDelay: delay } });
    const shell = mounted.shell!;
    click(mounted);
    await flush(100);
    expect(mounted.root.style.opacity).toBe('1');
    shell.fixtures.cursor = inside;
    await flush(50); // the next check sees it
    if (ms > 0) {
      await flush(ms - 10);
      expect(mounted.root.style.opacity).toBe('1');
    }
    await flush(20);
    expect(mounted.root.style.opacity).toBe('0');
    expect(mounted.picture()).toBeNull();
    expect(mounted.bubble()).toBeNull();
    expect(ignoreCursor(mounted)).toBe(true);
    shell.fixtures.cursor = outside;
    await flush(60);
    expect(mounted.root.style.opacity).toBe('1');
    expect(mounted.picture()).not.toBeNull();
    expect(ignoreCursor(mounted)).toBe(false);
  });

  it('a delay beyond what a timer holds (40 days) keeps the cat shown', async () => {
    const days40 = 40 * 24 * 3600;
    mounted = await mountCatPage({ shell: { cursor: outside }, settings: { hideOnHover: true, hideOnHoverDelay: days40 } });
    await flush(100);
    mounted.shell!.fixtures.cursor = inside;
    await flush(60_000);
    expect(mounted.root.style.opacity).toBe('1');
    expect(ignoreCursor(mounted)).toBe(false);
  });

  it('leaving before the delay has run out keeps the cat shown', async () => {
    mounted = await mountCatPage({ shell: { cursor: inside }, settings: { hideOnHover: true, hideOnHoverDelay: 1.5 } });
    await flush(1000);
    expect(mounted.root.style.opacity).toBe('1');
    mounted.shell!.fixtures.cursor = outside;
    await flush(2000);
    expect(mounted.root.style.opacity).toBe('1');
  });

  it('the right and bottom edges count as outside', async () => {
    // The default cat window: 320 × 320 at (1584, 704).
    mounted = await mountCatPage({ shell: { cursor: { x: 1584 + 320, y: 800 } }, settings: { hideOnHover: true } });
    await flush(200);
    expect(mounted.root.style.opacity).toBe('1');
    mounted.shell!.fixtures.cursor = { x: 1584 + 319, y: 704 + 319 };
    await flush(100);
    expect(mounted.root.style.opacity).toBe('0');
  });

  it('with passThrough, leaving restores click-through; turning it off while hidden shows the cat', async () => {
    mounted = await mountCatPage({ shell: { cursor: inside }, settings: { hideOnHover: true, passThrough: true } });
    const shell = mounted.shell!;
    await flush(100);
    expect(mounted.root.style.opacity).toBe('0');
    shell.fixtures.cursor = outside;
    await flush(100);
    expect(mounted.root.style.opacity).toBe('1');
    expect(ignoreCursor(mounted)).toBe(true);
    shell.fixtures.cursor = inside;
    await flush(100);
    expect(mounted.root.style.opacity).toBe('0');
    // The other window turns hide-on-hover and click-through off while the cat is hidden.
    await act(async () => {
      await shell.invoke('preference', 'plugin:event|emit', {
        event: 'pet-settings-changed',
        payload: { ...(shell.storeFile('pet-settings.json') as { settings: object } | undefined)?.settings, hideOnHover: false, passThrough: false },
      });
    });
    await flush(100);
    expect(mounted.root.style.opacity).toBe('1');
    expect(ignoreCursor(mounted)).toBe(false);
    const checks = shell.calls('plugin:window|cursor_position').length;
    await flush(1000);
    expect(shell.calls('plugin:window|cursor_position').length).toBe(checks); // the loop has stopped
  });
});

describe('a notice in a small cat window', () => {
  // The default work area is 1920 × 1040; a cat at 50 % stands 16 px in from its corner.
  const geometry = (page: MountedCatPage) => {
    const w = page.shell!.window('main');
    return [w.position.x, w.position.y, w.size.width, w.size.height];
  };
  // This page's notice list (a page loaded before it left its own root in the document).
  const noticeList = () => [...document.querySelectorAll<HTMLElement>('[data-purrbox-notify-root] > div')].pop()!;
  async function mountSmallCat(settings: object = {}, home = [1744, 864, 160, 160]) {
    mounted = await mountCatPage({ shell: {}, settings: { scale: 50, ...settings } });
    await flush(100);
    expect(geometry(mounted)).toEqual(home);
    const { NoticeCenter, showErrorToast } = await import('@/core/toast');
    // The notice's own timers run in a render root of its own: taken away here as its time ends.
    const leave = () => act(async () => NoticeCenter.notices.forEach((n) => NoticeCenter.remove(n.id)));
    return { showErrorToast, leave };
  }

  it('grows the window round the cat while it shows, with the cat where it stood, then gives the window back', async () => {
    const { showErrorToast, leave } = await mountSmallCat();
    await act(async () => showErrorToast('积分不足，请先充值或单次购买'));
    await flush(100);
    // As wide as the notice and its margins, and taller by the notices' band above the cat (this
    // page lays the list out 0 px high: 24 px above it, 12 px below), inside the work area.
    expect(geometry(mounted!)).toEqual([1512, 828, 408, 196]);
    const area = pointerArea(mounted!);
    expect([area.style.left, area.style.top, area.style.width, area.style.height]).toEqual(['232px', '36px', '160px', '160px']);
    expect(noticeList().style.top).toBe('24px');
    // Covered all over with a ground no eye sees: without a compositor, the window beside the
    // notice is then still the window's, for the pointer too.
    expect(document.body.style.background).toBe('rgba(0, 0, 0, 0.005)');
    await leave();
    await flush(100);
    expect(geometry(mounted!)).toEqual([1744, 864, 160, 160]);
    expect(area.style.left).toBe('');
    expect(document.body.style.background).toBe('');
  });

  it('puts the notices below a cat at the top of the screen, where there is no room above it', async () => {
    const { showErrorToast, leave } = await mountSmallCat({ position: { x: 800, y: 0 } }, [800, 0, 160, 160]);
    await act(async () => showErrorToast('动图生成中'));
    await flush(100);
    expect(geometry(mounted!)).toEqual([676, 0, 408, 196]);
    const area = pointerArea(mounted!);
    expect([area.style.left, area.style.top]).toEqual(['124px', '0px']);
    // 12 px below the cat.
    expect(noticeList().style.top).toBe('172px');
    await leave();
    await flush(100);
    expect(geometry(mounted!)).toEqual([800, 0, 160, 160]);
  });

  it('keeps the cat shown under the pointer while the window is grown, so that nothing lets clicks through', async () => {
    const { showErrorToast, leave } = await mountSmallCat({ hideOnHover: true });
    mounted!.shell!.fixtures.cursor = { x: 1800, y: 900 };
    await flush(200);
    expect(mounted!.root.style.opacity).toBe('0');
    await act(async () => showErrorToast('积分不足，请先充值或单次购买'));
    await flush(200);
    expect(mounted!.root.style.opacity).toBe('1');
    expect(mounted!.shell!.window('main').ignoreCursorEvents).toBe(false);
    await leave();
    await flush(200);
    expect(mounted!.root.style.opacity).toBe('0');
  });
});
