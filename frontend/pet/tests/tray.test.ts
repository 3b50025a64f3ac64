import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell } from './fakeShell';
import { loadPetPage } from './loadPage';

const sizeItems = (checked?: number) =>
  [50, 75, 100, 125, 150].map((n) => ({ id: `scale-${n}`, text: `${n}%`, checked: n === checked }));
const opacityItems = (checked?: number) =>
  [25, 50, 75, 100].map((n) => ({ id: `opacity-${n}`, text: `${n}%`, checked: n === checked }));

function expectedMenu(opts: { visible: boolean; passThrough: boolean; alwaysOnTop: boolean; scale?: number; opacity?: number; cat: boolean }) {
  return [
    { id: 'preferences', text: '偏好设置…' },
    { id: 'toggle-visible', text: opts.visible ? '隐藏猫咪' : '显示猫咪' },
    '---',
    { id: 'pass-through', text: '鼠标穿透', checked: opts.passThrough },
    { id: 'always-on-top', text: '始终置顶', checked: opts.alwaysOnTop },
    { text: '窗口大小', items: sizeItems(opts.scale) },
    { text: '不透明度', items: opacityItems(opts.opacity) },
    ...(opts.cat
      ? ['---', { id: 'pet', text: '摸摸' }, { id: 'feed', text: '喂食' }, { id: 'cute', text: '撒娇' }]
      : []),
    '---',
    { id: 'feedback', text: '意见反馈（测试版）…' },
    { id: 'quit', text: '退出 PurrBox' },
  ];
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('menus', () => {
  it('builds the tray menu and the cat menu from the current record', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 125, opacity: 75 }));
    const tray = await pet.buildPetMenu({ includeCatActions: false });
    expect(shell.menuShape(tray.rid)).toEqual(
      expectedMenu({ visible: true, passThrough: false, alwaysOnTop: true, scale: 125, opacity: 75, cat: false }),
    );
    expect(shell.menuShape(tray.rid)).toHaveLength(10);
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 200, opacity: 40, visible: false, passThrough: true, alwaysOnTop: false }));
    const cat = await pet.buildPetMenu();
    expect(shell.menuShape(cat.rid)).toEqual(
      expectedMenu({ visible: false, passThrough: true, alwaysOnTop: false, cat: true }),
    );
    expect(shell.menuShape(cat.rid)).toHaveLength(14);
    const separators = shell.log.filter((c) => c.cmd === 'plugin:menu|new' && c.args.kind === 'Predefined');
    expect(separators.every((c) => (c.args.options as { item: string }).item === 'Separator')).toBe(true);
  });

  it('a toggle reads the record current when it is chosen', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    const first = await pet.buildPetMenu({ includeCatActions: false });
    const second = await pet.buildPetMenu({ includeCatActions: false });
    for (const menu of [first, second]) {
      shell.state.popupChoice = 'pass-through';
      await shell.page('main').invoke('plugin:menu|popup', { rid: menu.rid, kind: 'Menu' });
      await vi.waitFor(() => expect(shell.calls('plugin:store|save').length).toBe(menu === first ? 1 : 2));
    }
    expect((shell.store.get('settings') as { passThrough: boolean }).passThrough).toBe(false);
    expect(shell.calls('plugin:window|set_ignore_cursor_events').map((c) => c.args.value)).toEqual([true, false]);
  });

  it('"显示猫咪" shows the cat and stores visible; scale and opacity choices store their number', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('preference'));
    pet.publishPetSettings(pet.normalizePetSettings({ visible: false }));
    const menu = await pet.buildPetMenu({ includeCatActions: false });
    for (const choice of ['toggle-visible', 'scale-150', 'opacity-25']) {
      shell.state.popupChoice = choice;
      await shell.page('preference').invoke('plugin:menu|popup', { rid: menu.rid, kind: 'Menu' });
    }
    await vi.waitFor(() => expect(shell.calls('plugin:store|save')).toHaveLength(3));
    await vi.waitFor(() => expect(shell.calls('plugin:window|show', 'preference').length).toBeGreaterThanOrEqual(2));
    expect(shell.store.get('settings')).toMatchObject({ visible: true, scale: 150, opacity: 25 });
    expect(shell.windows.main.width).toBe(480);
  });

  it('the cat menu turns on-top off for its popup and applies a choice of "始终置顶" after restoring it', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    const actions: string[] = [];
    // The shell delivers the choice, then answers the popup a little later.
    shell.lag('plugin:menu|popup', 30);
    shell.state.popupChoice = 'always-on-top';
    await pet.popupCatMenu({ onCatAction: (a) => actions.push(a) });
    await vi.waitFor(() => expect(shell.calls('plugin:window|set_skip_taskbar')).toHaveLength(1));
    const onTop = shell.calls('plugin:window|set_always_on_top').map((c) => c.args.value);
    expect(onTop).toEqual([false, true, false]);
    expect(pet.getPetSettings().alwaysOnTop).toBe(false);
    shell.state.popupChoice = 'feed';
    await pet.popupCatMenu({ onCatAction: (a) => actions.push(a) });
    expect(actions).toEqual(['feed']);
  });

  it('frees the cat menu after its popup, a failed popup too', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    await pet.popupCatMenu();
    expect(shell.menuResourceCount()).toBe(0);
    shell.fail('plugin:menu|popup', 'no pointer');
    await expect(pet.popupCatMenu()).rejects.toThrow('no pointer');
    expect(shell.menuResourceCount()).toBe(0);
    expect(shell.calls('plugin:window|set_always_on_top').map((c) => c.args.value)).toEqual([false, true, false, true]);
  });
});

describe('tray icon', () => {
  it('creates the tray once per page, with tooltip, menu, left-click menu and visibility', async () => {
    const shell = createFakeShell();
    shell.store.set('settings', { trayVisible: false });
    const pet = await loadPetPage(shell.page('main'));
    await Promise.all([pet.initTray(), pet.initTray()]);
    expect(shell.calls('plugin:tray|new')).toHaveLength(1);
    const options = shell.calls('plugin:tray|new')[0].args.options as Record<string, unknown>;
    expect(options).toMatchObject({ id: 'purrbox-tray', tooltip: 'PurrBox v0.6.0', showMenuOnLeftClick: true });
    expect(typeof options.icon).toBe('number');
    expect(shell.state.tray!.visible).toBe(false);
    await pet.initTray();
    expect(shell.calls('plugin:tray|new')).toHaveLength(1);
  });

  it('refreshes once, 50 ms after the last of a burst of publications, and frees the menus it replaces', async () => {
    vi.useFakeTimers();
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    await pet.initTray();
    const perMenu = shell.menuResourceCount();
    await vi.advanceTimersByTimeAsync(50); // the refresh that follows every set-up
    expect(shell.calls('plugin:tray|set_menu')).toHaveLength(1);
    for (const scale of [75, 125, 150]) {
      pet.publishPetSettings(pet.normalizePetSettings({ scale }));
      await vi.advanceTimersByTimeAsync(30);
    }
    expect(shell.calls('plugin:tray|set_menu')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(20);
    expect(shell.calls('plugin:tray|set_menu')).toHaveLength(2);
    expect(shell.menuShape(shell.state.tray!.menu!)[5]).toMatchObject({ items: sizeItems(150) });
    expect(shell.calls('plugin:tray|set_visible').at(-1)!.args.visible).toBe(true);
    expect(shell.menuResourceCount()).toBe(perMenu);
  });

  it('a second page finds the icon of the first and refreshes it', async () => {
    const shell = createFakeShell();
    const main = await loadPetPage(shell.page('main'));
    const pref = await loadPetPage(shell.page('preference'));
    await main.initTray();
    await pref.initTray();
    expect(shell.calls('plugin:tray|new')).toHaveLength(1);
    expect(shell.calls('plugin:tray|set_menu', 'preference')).toHaveLength(1);
    expect(shell.calls('plugin:tray|set_tooltip', 'preference')[0].args.tooltip).toBe('PurrBox v0.6.0');
    expect(shell.calls('plugin:tray|set_icon', 'preference')).toHaveLength(1);
  });

  it('two pages setting up at once end with one icon', async () => {
    const shell = createFakeShell();
    const main = await loadPetPage(shell.page('main'));
    const pref = await loadPetPage(shell.page('preference'));
    await Promise.all([main.initTray(), pref.initTray()]);
    expect(shell.calls('plugin:tray|get_by_id').length).toBeGreaterThanOrEqual(2);
    expect(shell.state.tray!.options.id).toBe('purrbox-tray');
    expect(new Set(shell.calls('plugin:tray|set_visible').map((c) => c.args.rid)).size).toBe(1);
  });

  it('falls back to the icon files in order, and fails without any icon', async () => {
    const shell = createFakeShell();
    shell.state.defaultIcon = false;
    shell.state.iconFiles = ['/res/icons/128x128.png'];
    const pet = await loadPetPage(shell.page('main'));
    await pet.loadTrayIcon();
    expect(shell.calls('plugin:image|from_path').map((c) => c.args.path)).toEqual([
      '/res/icons/icon.ico', '/res/icons/32x32.png', '/res/icons/128x128.png',
    ]);
    expect(shell.calls('plugin:path|resolve_directory')[0].args.directory).toBe('Resource');

    shell.state.iconFiles = [];
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(pet.initTray()).rejects.toThrow('Unable to load tray icon');
    expect(error).toHaveBeenCalledWith('[purrbox] failed to init tray', expect.any(Error));
    expect(shell.menuResourceCount()).toBe(0);
    shell.state.defaultIcon = true;
    await pet.initTray();
    expect(shell.calls('plugin:tray|new')).toHaveLength(1);
  });

  it('refreshing an existing tray keeps its icon when none loads', async () => {
    const shell = createFakeShell();
    const main = await loadPetPage(shell.page('main'));
    await main.initTray();
    shell.state.defaultIcon = false;
    const pref = await loadPetPage(shell.page('preference'));
    await pref.initTray();
    expect(shell.calls('plugin:tray|set_icon')).toEqual([]);
    expect(shell.calls('plugin:tray|set_menu', 'preference')).toHaveLength(1);
  });

  it('applyTrayVisibility shows or hides an existing tray and lets failures through', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    await pet.applyTrayVisibility(false);
    expect(shell.calls('plugin:tray|set_visible')).toEqual([]);
    await pet.initTray();
    await vi.waitFor(() => expect(shell.calls('plugin:tray|set_visible')).toHaveLength(2)); // the set-up's refresh
    await pet.applyTrayVisibility(false);
    expect(shell.state.tray!.visible).toBe(false);
    shell.fail('plugin:tray|set_visible', 'tray gone');
    await expect(pet.applyTrayVisibility(true)).rejects.toThrow('tray gone');
    shell.heal('plugin:tray|set_visible');
    const outside = await loadPetPage();
    await outside.applyTrayVisibility(true);
    await outside.initTray();
  });
});
