import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MenuSnapshot } from '@/shell/standin';
import pkg from '../../../package.json';
import { petStandin, type PetStandin } from './standinPages';
import { loadPetPage } from './loadPage';

const sizeItems = (checked?: number) =>
  [50, 75, 100, 125, 150].map((n) => ({ id: `scale-${n}`, text: `${n}%`, checked: n === checked }));
const opacityItems = (checked?: number) =>
  [25, 50, 75, 100].map((n) => ({ id: `opacity-${n}`, text: `${n}%`, checked: n === checked }));

function expectedMenu(o: { visible: boolean; passThrough: boolean; alwaysOnTop: boolean; scale?: number; opacity?: number; cat: boolean }) {
  return [
    { id: 'preferences', text: '偏好设置…' },
    { id: 'toggle-visible', text: o.visible ? '隐藏猫咪' : '显示猫咪' },
    '---',
    { id: 'pass-through', text: '鼠标穿透', checked: o.passThrough },
    { id: 'always-on-top', text: '始终置顶', checked: o.alwaysOnTop },
    { text: '窗口大小', items: sizeItems(o.scale) },
    { text: '不透明度', items: opacityItems(o.opacity) },
    ...(o.cat ? ['---', { id: 'pet', text: '摸摸' }, { id: 'feed', text: '喂食' }, { id: 'cute', text: '撒娇' }] : []),
    '---',
    { id: 'feedback', text: '意见反馈（测试版）…' },
    { id: 'quit', text: '退出 PurrBox' },
  ];
}

/** A menu as texts, ids and marks; separators as "---". */
function shape(menu: MenuSnapshot | null | undefined): unknown[] {
  return (menu?.items ?? []).map((item) => {
    if (item.kind === 'Predefined') return item.item === 'Separator' ? '---' : item.item;
    if (item.kind === 'Submenu') return { text: item.text, items: shape(item) };
    return item.kind === 'Check' ? { id: item.id, text: item.text, checked: item.checked } : { id: item.id, text: item.text };
  });
}

const trayShape = (s: PetStandin) => shape(s.shell.tray('purrbox-tray')?.menu);
const stored = (s: PetStandin) => (s.shell.storeFile('pet-settings.json') as { settings: Record<string, unknown> } | undefined)?.settings;

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('menus', () => {
  it('builds the tray menu and the cat menu from the current record', async () => {
    const s = petStandin({ files: { 'pet-settings.json': JSON.stringify({ settings: { scale: 125, opacity: 75 } }) } });
    const pet = await loadPetPage(s.page('main'));
    await pet.initTray();
    expect(trayShape(s)).toEqual(expectedMenu({ visible: true, passThrough: false, alwaysOnTop: true, scale: 125, opacity: 75, cat: false }));
    expect(trayShape(s)).toHaveLength(10);
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 200, opacity: 40, visible: false, passThrough: true, alwaysOnTop: false }));
    await pet.popupCatMenu();
    const cat = shape(s.shell.popups[0].menu);
    expect(cat).toEqual(expectedMenu({ visible: false, passThrough: true, alwaysOnTop: false, cat: true }));
    expect(cat).toHaveLength(14);
    expect(s.shell.popups[0].label).toBe('main');
  });

  it('a toggle reads the record current when it is chosen', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    await pet.initTray();
    // Both choices come from the one tray menu built from passThrough false.
    s.shell.chooseTrayItem('purrbox-tray', 'pass-through');
    await vi.waitFor(() => expect(stored(s)?.passThrough).toBe(true));
    s.shell.chooseTrayItem('purrbox-tray', 'pass-through');
    await vi.waitFor(() => expect(stored(s)?.passThrough).toBe(false));
    await vi.waitFor(() => expect(s.calls('plugin:window|set_ignore_cursor_events').map((c) => c.args.value)).toEqual([true, false]));
  });

  it('"显示猫咪" shows the cat and stores visible; size and opacity choices store their number and resize the cat', async () => {
    const s = petStandin({ files: { 'pet-settings.json': JSON.stringify({ settings: { visible: false } }) } });
    s.shell.window('main').visible = false;
    const pref = await loadPetPage(s.page('preference'));
    await pref.initTray();
    expect(trayShape(s)[1]).toEqual({ id: 'toggle-visible', text: '显示猫咪' });
    for (const choice of ['toggle-visible', 'scale-150', 'opacity-25']) {
      s.shell.chooseTrayItem('purrbox-tray', choice);
      await vi.waitFor(() => expect(s.calls('plugin:store|save').length).toBeGreaterThan(0));
    }
    await vi.waitFor(() => expect(stored(s)).toMatchObject({ visible: true, scale: 150, opacity: 25 }));
    await vi.waitFor(() => expect(s.shell.window('main')).toMatchObject({ visible: true, size: { width: 480, height: 480 } }));
  });

  it('the cat menu turns on-top off for its popup and applies a choice of "始终置顶" after restoring it', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    const actions: string[] = [];
    s.lag('plugin:menu|popup', 30); // the shell delivers the choice, then answers the popup a little later
    s.shell.onPopup = () => 'always-on-top';
    await pet.popupCatMenu({ onCatAction: (a) => actions.push(a) });
    await vi.waitFor(() => expect(s.calls('plugin:window|set_skip_taskbar')).toHaveLength(1));
    expect(s.calls('plugin:window|set_always_on_top').map((c) => c.args.value)).toEqual([false, true, false]);
    expect(s.shell.window('main').alwaysOnTop).toBe(false);
    expect(pet.getPetSettings().alwaysOnTop).toBe(false);
    s.shell.onPopup = () => 'feed';
    await pet.popupCatMenu({ onCatAction: (a) => actions.push(a) });
    await vi.waitFor(() => expect(actions).toEqual(['feed']));
  });

  it('frees the cat menu after its popup, a failed popup too', async () => {
    const s = petStandin();
    s.shell.onPopup = () => 'pet';
    const pet = await loadPetPage(s.page('main'));
    const actions: string[] = [];
    await pet.popupCatMenu({ onCatAction: (a) => actions.push(a) });
    expect(actions).toEqual(['pet']);
    expect(s.liveMenuItems('main')).toBe(0);
    s.fail('plugin:menu|popup', 'no pointer');
    await expect(pet.popupCatMenu()).rejects.toThrow('no pointer');
    expect(s.liveMenuItems('main')).toBe(0);
    expect(s.calls('plugin:window|set_always_on_top').map((c) => c.args.value)).toEqual([false, true, false, true]);
  });
});

describe('tray icon', () => {
  it('creates the tray once per page, with tooltip, menu, left-click menu and visibility', async () => {
    const s = petStandin({ files: { 'pet-settings.json': JSON.stringify({ settings: { trayVisible: false } }) } });
    const pet = await loadPetPage(s.page('main'));
    await Promise.all([pet.initTray(), pet.initTray()]);
    expect(s.calls('plugin:tray|new')).toHaveLength(1);
    expect(s.shell.tray('purrbox-tray')).toMatchObject({ tooltip: 'PurrBox v0.6.0', showMenuOnLeftClick: true, visible: false });
    expect(s.shell.tray('purrbox-tray')!.icon).toMatchObject({ width: 32, height: 32 });
    await pet.initTray();
    expect(s.calls('plugin:tray|new')).toHaveLength(1);
  });

  it('a shell that cannot tell the name and version: the tooltip has the product and the version it was built as', async () => {
    const s = petStandin();
    s.fail('plugin:app|name', 'no name');
    s.fail('plugin:app|version', 'no version');
    const pet = await loadPetPage(s.page('main'));
    await pet.initTray();
    expect(s.shell.tray('purrbox-tray')!.tooltip).toBe(`PurrBox v${pkg.version}`);
  });

  it('refreshes once, 50 ms after the last of a burst of publications, and frees the menus it replaces', async () => {
    vi.useFakeTimers();
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    await pet.initTray();
    const perMenu = s.liveMenuItems('main');
    await vi.advanceTimersByTimeAsync(50); // the refresh that follows every set-up
    expect(s.calls('plugin:tray|set_menu')).toHaveLength(1);
    for (const scale of [75, 125, 150]) {
      pet.publishPetSettings(pet.normalizePetSettings({ scale }));
      await vi.advanceTimersByTimeAsync(30);
    }
    expect(s.calls('plugin:tray|set_menu')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(20);
    expect(s.calls('plugin:tray|set_menu')).toHaveLength(2);
    expect(trayShape(s)[5]).toEqual({ text: '窗口大小', items: sizeItems(150) });
    expect(s.calls('plugin:tray|set_visible').at(-1)!.args.visible).toBe(true);
    expect(s.liveMenuItems('main')).toBe(perMenu);
  });

  it('a menu built from an older record never lands over one built from a newer record', async () => {
    vi.useFakeTimers();
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    await pet.initTray();
    await vi.advanceTimersByTimeAsync(50); // the refresh that follows every set-up
    const perMenu = s.liveMenuItems('main');
    s.lag('plugin:menu|new', 200); // the next build's items answer slowly...
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 75 }));
    await vi.advanceTimersByTimeAsync(60);
    s.lag('plugin:menu|new', 0); // ...the one after it quickly
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 150 }));
    await vi.advanceTimersByTimeAsync(2000);
    expect(trayShape(s)[5]).toEqual({ text: '窗口大小', items: sizeItems(150) });
    expect(s.liveMenuItems('main')).toBe(perMenu);
  });

  it('two pages setting up at once end with one icon; the menu set last is shown', async () => {
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    const pref = await loadPetPage(s.page('preference'));
    await Promise.all([main.initTray(), pref.initTray()]);
    await pref.initTray();
    expect(s.calls('plugin:tray|get_by_id').length).toBeGreaterThanOrEqual(2);
    expect(s.shell.tray('purrbox-tray')!.tooltip).toBe('PurrBox v0.6.0');
    expect(trayShape(s)).toHaveLength(10);
  });

  it('a second page finds the icon of the first and refreshes menu, visibility, tooltip and icon', async () => {
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    await main.initTray();
    const pref = await loadPetPage(s.page('preference'));
    await pref.initTray();
    expect(s.calls('plugin:tray|new')).toHaveLength(1);
    for (const cmd of ['set_menu', 'set_visible', 'set_tooltip', 'set_icon']) {
      expect(s.calls(`plugin:tray|${cmd}`, 'preference')).toHaveLength(1);
    }
    expect(s.calls('plugin:tray|set_tooltip', 'preference')[0].args.tooltip).toBe('PurrBox v0.6.0');
  });

  it('falls back to the icon files in order, and fails without any icon', async () => {
    const s = petStandin({
      defaultWindowIcon: null,
      imageFiles: { '/usr/lib/purrbox/icons/128x128.png': { width: 128, height: 128 } },
    });
    const pet = await loadPetPage(s.page('main'));
    await pet.loadTrayIcon();
    expect(s.calls('plugin:image|from_path').map((c) => c.args.path)).toEqual([
      '/usr/lib/purrbox/icons/icon.ico', '/usr/lib/purrbox/icons/32x32.png', '/usr/lib/purrbox/icons/128x128.png',
    ]);
    expect(s.calls('plugin:path|resolve_directory')[0].args).toEqual({ directory: 'Resource', path: 'icons/icon.ico' });

    s.shell.fixtures.imageFiles = {};
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(pet.initTray()).rejects.toThrow('Unable to load tray icon');
    expect(error).toHaveBeenCalledWith('[purrbox] failed to init tray', expect.any(Error));
    expect(s.liveMenuItems('main')).toBe(0);
    s.shell.fixtures.defaultWindowIcon = { width: 16, height: 16 };
    await pet.initTray();
    expect(s.shell.tray('purrbox-tray')!.icon).toMatchObject({ width: 16 });
  });

  it('refreshing an existing tray keeps its icon when none loads', async () => {
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    await main.initTray();
    s.shell.fixtures.defaultWindowIcon = null;
    const pref = await loadPetPage(s.page('preference'));
    await pref.initTray();
    expect(s.calls('plugin:tray|set_icon')).toEqual([]);
    expect(s.shell.tray('purrbox-tray')!.icon).toMatchObject({ width: 32 });
    expect(s.calls('plugin:tray|set_menu', 'preference')).toHaveLength(1);
  });

  it('applyTrayVisibility shows or hides an existing tray and lets failures through', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    await pet.applyTrayVisibility(false);
    expect(s.calls('plugin:tray|set_visible')).toEqual([]);
    await pet.initTray();
    await vi.waitFor(() => expect(s.calls('plugin:tray|set_visible')).toHaveLength(2)); // the set-up's refresh
    await pet.applyTrayVisibility(false);
    expect(s.shell.tray('purrbox-tray')!.visible).toBe(false);
    s.fail('plugin:tray|set_visible', 'tray gone');
    await expect(pet.applyTrayVisibility(true)).rejects.toThrow('tray gone');
    s.heal('plugin:tray|set_visible');
    const outside = await loadPetPage();
    await outside.applyTrayVisibility(true);
    await outside.initTray();
  });

  it('quit in the tray menu ends the shell with code 0', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('preference'));
    await pet.initTray();
    s.shell.chooseTrayItem('purrbox-tray', 'quit');
    await vi.waitFor(() => expect(s.shell.exitCode).toBe(0));
  });
});

describe('a second start', () => {
  // [what, stored settings, the desktop shows trays, the preference window comes up]
  const cases: [string, Record<string, unknown>, boolean, boolean][] = [
    ['a tray icon to reach the settings, clicks reach the cat', {}, true, false],
    ['the cat lets clicks through', { passThrough: true }, true, true],
    ['the tray icon hidden', { trayVisible: false }, true, true],
    ['a desktop that shows no tray icon', {}, false, true],
    ['the cat hidden and the desktop without a tray', { visible: false }, false, true],
  ];
  it.each(cases)('%s', async (_what, settings, hosted, preferenceShown) => {
    const s = petStandin({ trayHosted: hosted, files: { 'pet-settings.json': JSON.stringify({ settings }) } });
    s.shell.window('main').visible = settings.visible !== false;
    const pet = await loadPetPage(s.page('main'));
    await pet.initTray();
    expect(pet.isTrayHosted()).toBe(hosted);
    await pet.followSecondStart();
    s.shell.startAgain();
    await vi.waitFor(() => expect(stored(s)?.visible ?? true).toBe(true));
    expect(s.shell.window('main').visible).toBe(true);
    if (!preferenceShown) {
      // The tray goes away and the program is started once more: only this start shows the window.
      s.shell.setTrayHosted(false);
      s.shell.startAgain();
    }
    await vi.waitFor(() => expect(s.shell.window('preference')).toMatchObject({ visible: true, focused: true }));
    expect(s.calls('plugin:window|show').filter((c) => c.args.label === 'preference')).toHaveLength(1);
  });

  it('hears when a tray comes to the desktop or goes', async () => {
    const s = petStandin({ trayHosted: false });
    const pet = await loadPetPage(s.page('preference'));
    const heard = vi.fn();
    pet.subscribeTrayHosted(heard);
    expect(pet.isTrayHosted()).toBeUndefined();
    await pet.initTray();
    expect(pet.isTrayHosted()).toBe(false);
    s.shell.setTrayHosted(true);
    await vi.waitFor(() => expect(pet.isTrayHosted()).toBe(true));
    expect(heard).toHaveBeenCalledTimes(2);
  });
});
