import { afterEach, describe, expect, it, vi } from 'vitest';
import { monitor, petStandin, type PetStandin } from './standinPages';
import { loadPetPage } from './loadPage';

const winCmds = (s: PetStandin) =>
  s.shell.log
    .filter((c) => c.cmd.startsWith('plugin:window|') && c.cmd !== 'plugin:window|get_all_windows')
    .map((c) => [c.cmd.slice('plugin:window|'.length), c.args.value]);
const place = (s: PetStandin, label: string, x: number, y: number, width: number, height: number) => {
  Object.assign(s.shell.window(label), { position: { x, y }, size: { width, height } });
};

afterEach(() => {
  vi.useRealTimers();
});

describe('applyPetWindowSettings', () => {
  it('applies size, on-top, click-through, taskbar, visibility, then the stored position and the clamp, in that order', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, 2560, 1440);
    const s = pet.normalizePetSettings({ scale: 150, passThrough: true, taskbarVisible: true, visible: false, position: { x: 2500, y: 10 } });
    await pet.applyPetWindowSettings(s);
    expect(winCmds(shell)).toEqual([
      ['current_monitor', undefined],
      ['set_size', { Logical: { width: 480, height: 480 } }],
      ['set_always_on_top', true],
      ['set_ignore_cursor_events', true],
      ['set_skip_taskbar', false],
      ['hide', undefined],
      ['set_position', { Physical: { x: 2500, y: 10 } }],
      ['current_monitor', undefined],
      ['outer_size', undefined],
      ['outer_position', undefined],
      ['set_position', { Physical: { x: 2080, y: 10 } }],
    ]);
    expect(shell.shell.log.every((c) => c.cmd === 'plugin:window|get_all_windows' || c.args.label === 'main')).toBe(true);
  });

  it('sets 160 logical pixels for scale 33 and leaves the window in place without a position', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    await pet.applyPetWindowSettings(pet.normalizePetSettings({ scale: 33, keepInScreen: true }));
    expect(winCmds(shell).map(([c]) => c)).toEqual([
      'current_monitor', 'set_size', 'set_always_on_top', 'set_ignore_cursor_events', 'set_skip_taskbar', 'show',
    ]);
    expect(winCmds(shell)[1][1]).toEqual({ Logical: { width: 160, height: 160 } });
  });

  it('stops at the first failing step', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.fail('plugin:window|set_always_on_top');
    await pet.applyPetWindowSettings(pet.normalizePetSettings({ position: { x: 1, y: 1 } }));
    // The refused command never reaches the shell, nor does anything after it.
    expect(winCmds(shell).map(([c]) => c)).toEqual(['current_monitor', 'set_size']);
  });

  it('does nothing outside the shell, or when "main" is missing', async () => {
    const outside = await loadPetPage();
    await outside.applyPetWindowSettings(outside.normalizePetSettings({}));
    const shell = petStandin();
    shell.shell.fixtures.windows = shell.shell.fixtures.windows.filter((w) => w.label !== 'main');
    const pet = await loadPetPage(shell.page('preference'));
    await pet.applyPetWindowSettings(pet.normalizePetSettings({}));
    expect(winCmds(shell)).toEqual([]);
  });

  // An invisible cat must never swallow clicks: while the cat page has hidden
  // the cat under the pointer, applying a record keeps input passing through.
  it('keeps click-through on while the cat is hidden by hover', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    const s = pet.normalizePetSettings({ passThrough: false });
    pet.setPetHoverHidden(true);
    await pet.applyPetWindowSettings(s);
    pet.setPetHoverHidden(false);
    await pet.applyPetWindowSettings(s);
    expect(shell.calls('plugin:window|set_ignore_cursor_events').map((c) => c.args.value)).toEqual([true, false]);
  });

  it('from another window turns click-through on but leaves turning it off to "main"', async () => {
    const shell = petStandin();
    const pref = await loadPetPage(shell.page('preference'));
    await pref.applyPetWindowSettings(pref.normalizePetSettings({ passThrough: true }));
    await pref.applyPetWindowSettings(pref.normalizePetSettings({ passThrough: false }));
    expect(shell.calls('plugin:window|set_ignore_cursor_events').map((c) => [c.label, c.args.value])).toEqual([
      ['preference', true],
    ]);
    expect(shell.calls('plugin:window|set_skip_taskbar')).toHaveLength(2);
  });
});

describe('the cat window on its monitor', () => {
  const sizes = (s: PetStandin) => s.calls('plugin:window|set_size').map((c) => c.args.value);
  const cases: [string, number, [number, number, number], number][] = [
    ['300 % on 1280 × 800 is no taller than the screen', 300, [1280, 800, 1], 800],
    ['300 % on 2560 × 1440 is as large as asked', 300, [2560, 1440, 1], 960],
    ['250 % at scale factor 2 on 2560 × 1440 keeps to 720 logical pixels', 250, [2560, 1440, 2], 720],
    ['100 % on 1280 × 800 is left alone', 100, [1280, 800, 1], 320],
  ];
  it.each(cases)('%s', async (_name, scale, [w, h, f], side) => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, w, h, f);
    place(shell, 'main', 100, 100, 320, 320);
    await pet.applyPetWindowSettings(pet.normalizePetSettings({ scale, position: { x: 0, y: 0 } }));
    expect(sizes(shell)).toEqual([{ Logical: { width: side, height: side } }]);
  });

  it('keeps the size it asks when the monitor cannot be read', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.fail('plugin:window|current_monitor');
    await pet.applyPetWindowSettings(pet.normalizePetSettings({ scale: 300 }));
    expect(sizes(shell)).toEqual([{ Logical: { width: 960, height: 960 } }]);
    expect(winCmds(shell).map(([c]) => c)).toContain('show');
  });
});

describe('room for a dialog: growPetWindow and restorePetWindow', () => {
  const geometry = (s: PetStandin) => {
    const w = s.shell.window('main');
    return [w.position.x, w.position.y, w.size.width, w.size.height];
  };
  const dialog = { dialog: { width: 392, height: 440 }, band: { width: 0, height: 0 } };

  it('grows round the cat inside the work area and goes back to the same size and place', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, 1280, 800);
    place(shell, 'main', 1104, 624, 160, 160);
    await pet.growPetWindow(dialog);
    expect(geometry(shell)).toEqual([888, 360, 392, 440]);
    // The cat is drawn where it stood, at its own size.
    expect(pet.petCatBox()).toEqual({ left: 216, top: 264, width: 160, height: 160, noticeTop: 24, dialogInsetTop: 0 });
    // A drag would store the cat's own place, not the grown window's.
    expect(await pet.getPetWindowPosition()).toEqual({ x: 1104, y: 624 });
    await pet.restorePetWindow();
    expect(geometry(shell)).toEqual([1104, 624, 160, 160]);
    expect(pet.petCatBox()).toBeNull();
    expect(await pet.getPetWindowPosition()).toEqual({ x: 1104, y: 624 });
  });

  it('keeps the window grown when a record arrives, and goes back to what the record says', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, 1280, 800);
    place(shell, 'main', 500, 300, 160, 160);
    const record = pet.normalizePetSettings({ scale: 50, position: { x: 500, y: 300 } });
    await pet.growPetWindow(dialog);
    expect(geometry(shell)).toEqual([384, 160, 392, 440]);
    // The same record heard again (its broadcast), then a larger cat chosen meanwhile.
    await pet.applyPetWindowSettings(record);
    expect(geometry(shell)).toEqual([384, 160, 392, 440]);
    await pet.applyPetWindowSettings({ ...record, scale: 125 });
    expect(geometry(shell)).toEqual([500, 280, 400, 440]);
    expect(pet.petCatBox()).toEqual({ left: 0, top: 20, width: 400, height: 400, noticeTop: 24, dialogInsetTop: 0 });
    await pet.restorePetWindow();
    expect(geometry(shell)).toEqual([500, 300, 400, 400]);
  });

  it('going back while nothing grew sends nothing', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    await pet.restorePetWindow();
    expect(winCmds(shell)).toEqual([]);
  });
});

describe('keepPetInScreen and placePetWindowDefault', () => {
  const cases: [string, { x: number; y: number; w: number; h: number }, [number, number] | null][] = [
    ['pulls a window back from the right edge', { x: 2500, y: 100, w: 480, h: 480 }, [2080, 100]],
    ['pulls a window back from the top-left', { x: -50, y: -20, w: 320, h: 320 }, [0, 0]],
    ['leaves a window inside alone', { x: 10, y: 10, w: 320, h: 320 }, null],
    ['aligns a window larger than the work area with its top-left corner', { x: 300, y: 300, w: 3000, h: 2000 }, [0, 0]],
  ];
  it.each(cases)('%s', async (_name, win, expected) => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, 2560, 1440);
    place(shell, 'main', win.x, win.y, win.w, win.h);
    await pet.keepPetInScreen();
    const moves = shell.calls('plugin:window|set_position').map((c) => c.args.value);
    expect(moves).toEqual(expected ? [{ Physical: { x: expected[0], y: expected[1] } }] : []);
  });

  it('clamps "main" into the monitor that holds "main" when run by the preference page', async () => {
    const shell = petStandin();
    const pref = await loadPetPage(shell.page('preference'));
    shell.shell.fixtures.monitors = [monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024)];
    place(shell, 'preference', 100, 100, 860, 620);
    place(shell, 'main', 2900, 900, 320, 320);
    await pref.keepPetInScreen();
    expect(shell.calls('plugin:window|current_monitor')[0].args.label).toBe('main');
    expect(shell.calls('plugin:window|set_position')[0].args).toEqual({ label: 'main', value: { Physical: { x: 2880, y: 704 } } });
    expect(shell.shell.window('main').position).toEqual({ x: 2880, y: 704 });
  });

  it('places the cat 16 logical pixels in from the bottom-right at the monitor scale factor', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, 2560, 1440, 1.5);
    place(shell, 'main', 100, 100, 480, 480);
    await pet.placePetWindowDefault();
    const value = shell.calls('plugin:window|set_position')[0].args.value as { Logical: { x: number; y: number } };
    expect(value.Logical.x).toBeCloseTo(2560 / 1.5 - 480 / 1.5 - 16, 6);
    expect(value.Logical.y).toBeCloseTo(1440 / 1.5 - 480 / 1.5 - 16, 6);
  });

  it('places a cat as tall as the work area at its top, not above it', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.setMonitor(0, 0, 1280, 800);
    place(shell, 'main', 100, 100, 800, 800);
    await pet.placePetWindowDefault();
    expect(shell.calls('plugin:window|set_position')[0].args.value).toEqual({ Logical: { x: 1280 - 800 - 16, y: 0 } });
  });

  it('does nothing without a monitor', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    shell.shell.fixtures.monitors = [];
    await pet.keepPetInScreen();
    await pet.placePetWindowDefault();
    expect(shell.calls('plugin:window|set_position')).toEqual([]);
  });
});

describe('openPreferenceWindow, quitApp and the app identity', () => {
  it('shows and focuses the preference window and asks it for feedback twice, 200 ms apart', async () => {
    vi.useFakeTimers();
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    await pet.openPreferenceWindow({ feedback: true });
    expect(shell.shell.log.map((c) => c.cmd).filter((c) => c !== 'plugin:window|get_all_windows')).toEqual([
      'plugin:window|show', 'plugin:window|set_focus', 'plugin:event|emit_to',
    ]);
    expect(shell.calls('plugin:window|show')[0].args.label).toBe('preference');
    await vi.advanceTimersByTimeAsync(199);
    expect(shell.calls('plugin:event|emit_to')).toHaveLength(1);
    shell.fail('plugin:event|emit_to');
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.calls('plugin:event|emit')[0].args.event).toBe('purrbox-open-feedback');
    expect(shell.shell.window('preference')).toMatchObject({ visible: true, focused: true });
  });

  it('without feedback sends no event; without the window does nothing', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    await pet.openPreferenceWindow();
    expect(shell.calls('plugin:event|emit_to')).toEqual([]);
    shell.shell.fixtures.windows = shell.shell.fixtures.windows.filter((w) => w.label !== 'preference');
    shell.shell.log.length = 0;
    await pet.openPreferenceWindow({ feedback: true });
    expect(shell.shell.log.map((c) => c.cmd)).toEqual(['plugin:window|get_all_windows']);
  });

  it('outside the shell navigates to the preference page and closes the window to quit', async () => {
    const pet = await loadPetPage();
    const assign = vi.fn();
    const close = vi.spyOn(window, 'close').mockImplementation(() => {});
    const original = window.location;
    Object.defineProperty(window, 'location', { configurable: true, value: { ...original, assign } });
    try {
      await pet.openPreferenceWindow({ feedback: true });
      await pet.openPreferenceWindow();
      await pet.quitApp();
    } finally {
      Object.defineProperty(window, 'location', { configurable: true, value: original });
    }
    expect(assign.mock.calls).toEqual([['/preference?feedback=1'], ['/preference']]);
    expect(close).toHaveBeenCalledOnce();
    expect(pet.currentWindowLabel()).toBe('main');
    await expect(pet.readAppName()).rejects.toThrow();
    await expect(pet.readAppVersion()).rejects.toThrow();
  });

  it('quits with code 0 and reads the name and version from the shell', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('preference'));
    await pet.quitApp();
    expect(shell.calls('plugin:process|exit')[0].args).toEqual({ code: 0 });
    expect([await pet.readAppName(), await pet.readAppVersion(), pet.currentWindowLabel()]).toEqual(['PurrBox', '0.6.0', 'preference']);
  });
});

describe('cat pictures and cute styles', () => {
  it('picks the walk animation of a cat', async () => {
    const pet = await loadPetPage();
    const defaults = [
      { id: 'a', is_public: true, gif_url: 'http://x/a.gif' },
      { id: 'b', is_public: true, gif_url: '' },
    ];
    expect(pet.walkGifForCat({ id: 'z', is_public: false, gif_url: 'http://x/own.gif' }, defaults)).toBe('http://x/own.gif');
    expect(pet.walkGifForCat({ id: 'z', is_public: false, gif_url: null }, defaults)).toBeUndefined();
    expect(pet.walkGifForCat({ id: 'a', is_public: true, gif_url: null }, defaults)).toBe('http://x/a.gif');
    expect(pet.walkGifForCat({ id: 'b', is_public: true, gif_url: '' }, defaults)).toBe(pet.defaultCatGifUrl);
    expect(pet.walkGifForCat({ id: 'q', is_public: true, gif_url: null }, defaults)).toBe(pet.defaultCatGifUrl);
    expect(pet.walkGifForCat({ id: 'a', is_public: true, gif_url: null }, [])).toBe(pet.defaultCatGifUrl);
    expect(['00000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-000000000002', 'x', undefined].map(pet.isBuiltInCat))
      .toEqual([true, true, false, false]);
  });

  it('lists the five styles in order through the caller lookup', async () => {
    const pet = await loadPetPage();
    const options = pet.cuteStyleOptions('en', (key) => `<${key}>`);
    expect(options).toEqual([
      { label: '<cuteStyleCute>', value: 'cute' },
      { label: '<cuteStyleCool>', value: 'cool' },
      { label: '<cuteStyleShy>', value: 'shy' },
      { label: '<cuteStyleLazy>', value: 'lazy' },
      { label: '<cuteStylePlayful>', value: 'playful' },
    ]);
    expect(pet.localCatGif).toMatch(/^http:\/\/localhost(:\d+)?\/.*cat-walk.*\.gif$/);
  });
});
