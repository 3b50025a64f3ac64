// The page-side bridge library against the stand-in shell: two pages, one store and one event bus.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createStandinPage, createStandinShell, type StandinPage, type StandinShell } from '../standin';
import { NotInShellError, invoke, isInShell } from '../core';
import { emit, emitTo, listen, once, type ShellEvent } from '../event';
import { LogicalPosition, LogicalSize, PhysicalPosition, getCurrentWindow, getWindowByLabel, cursorPosition, currentMonitor } from '../window';
import { load } from '../store';
import { Menu, MenuItem, CheckMenuItem, PredefinedMenuItem, Submenu } from '../menu';
import { TrayIcon } from '../tray';
import { defaultWindowIcon, getName, getVersion } from '../app';
import { Image } from '../image';
import { resolveResource } from '../path';
import * as autostart from '../autostart';
import { exit } from '../process';

let shell: StandinShell;
let main: StandinPage & { install(target: object): StandinPage };
let pref: StandinPage & { install(target: object): StandinPage };

/** Runs fn as page `page`: the global is swapped for the synchronous part of the call. */
function as<T>(page: { install(target: object): StandinPage }, fn: () => Promise<T>): Promise<T> {
  const previous = (window as { __PURRBOX_SHELL__?: unknown }).__PURRBOX_SHELL__;
  page.install(window);
  try {
    return fn();
  } finally {
    (window as { __PURRBOX_SHELL__?: unknown }).__PURRBOX_SHELL__ = previous;
  }
}

const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  shell = createStandinShell();
  main = createStandinPage(shell, 'main');
  pref = createStandinPage(shell, 'preference');
  main.install(window);
});

afterEach(() => {
  shell.dispose();
  main.uninstall();
});

describe('events', () => {
  it('emit reaches every page, the sender included; emitTo only its target', async () => {
    const got: string[] = [];
    const record = (who: string) => (e: ShellEvent<{ n: number }>) => got.push(`${who}:${e.event}:${e.payload.n}`);
    await as(main, () => listen('pet-settings-changed', record('main')));
    await as(pref, () => listen('pet-settings-changed', record('preference')));
    await as(main, () => emit('pet-settings-changed', { n: 1 }));
    await settle();
    expect(got.sort()).toEqual(['main:pet-settings-changed:1', 'preference:pet-settings-changed:1']);

    got.length = 0;
    await as(main, () => emitTo('preference', 'pet-settings-changed', { n: 2 }));
    await as(main, () => emitTo({ kind: 'AnyLabel', label: 'nowhere' }, 'pet-settings-changed', { n: 3 }));
    await settle();
    expect(got).toEqual(['preference:pet-settings-changed:2']);
  });

  it('unlisten, once and a reload stop delivery', async () => {
    const got: number[] = [];
    const stop = await as(pref, () => listen<number>('tick', (e) => got.push(e.payload)));
    await as(pref, () => once<number>('tick', (e) => got.push(100 + e.payload)));
    await as(main, () => emit('tick', 1));
    await settle();
    await as(main, () => emit('tick', 2));
    await settle();
    await stop();
    await as(main, () => emit('tick', 3));
    await settle();
    expect(got).toEqual([1, 101, 2]);

    await as(pref, () => listen('tick', () => got.push(-1)));
    expect(shell.listenerCount('preference')).toBe(1);
    pref.reload();
    expect(shell.listenerCount('preference')).toBe(0);
    await as(main, () => emit('tick', 4));
    await settle();
    expect(got).toEqual([1, 101, 2]);
  });

  it('a listener for one window takes broadcasts and the sends addressed to that window', async () => {
    const got: string[] = [];
    const own = (await as(pref, () => getWindowByLabel('preference')))!;
    await as(pref, () => own.listen<string>('note', (e) => got.push(`preference:${e.payload}`)));
    // Made in "main" but asking for what is sent to "preference".
    await as(main, () => listen<string>('note', (e) => got.push(`main:${e.payload}`), { target: 'preference' }));
    await as(main, () => emitTo('preference', 'note', 'addressed'));
    await as(main, () => emitTo('main', 'note', 'elsewhere'));
    await as(main, () => emit('note', 'broadcast'));
    await settle();
    expect(got).toEqual(['preference:addressed', 'main:addressed', 'preference:broadcast', 'main:broadcast']);
    await expect(as(main, () => emit('bad name!'))).rejects.toThrow('invalid args `event` for command `emit`');
    await expect(as(main, () => emitTo({ kind: 'Nowhere' } as never, 'note'))).rejects.toThrow('invalid event target kind `Nowhere`');
  });
});

describe('commands', () => {
  it('refused commands reject with the shell text and change nothing', async () => {
    const before = { ...shell.window('main') };
    await expect(invoke('plugin:window|set_title', { label: 'main', value: 'x' })).rejects.toThrow(
      'Command plugin:window|set_title not allowed by ACL',
    );
    await expect(invoke('plugin:window|center', { label: 'main' })).rejects.toThrow('Command plugin:window|center not allowed by ACL');
    await expect(invoke('plugin:log|log', { level: 1, message: 'hi' })).rejects.toThrow('Command plugin:log|log not allowed by ACL');
    await expect(invoke('set_size')).rejects.toThrow('Command set_size not found');
    expect(shell.window('main')).toEqual(before);
    expect(shell.log.at(-1)).toMatchObject({ label: 'main', cmd: 'set_size', error: 'Command set_size not found' });

    const remote = createStandinPage(shell, 'main', { localOrigin: false });
    await expect(as(remote, () => getName())).rejects.toThrow('Command plugin:app|name not allowed by ACL');
  });

  it('outside the shell every call rejects and isInShell is false', async () => {
    main.uninstall();
    expect(isInShell()).toBe(false);
    await expect(getName()).rejects.toBeInstanceOf(NotInShellError);
    expect(() => getCurrentWindow()).toThrow(NotInShellError);
  });

  it('the store is shared between pages and saved as pretty JSON', async () => {
    const a = await as(main, () => load('pet-settings.json'));
    await a.set('settings', { scale: 125 });
    const b = await as(pref, () => load('pet-settings.json'));
    expect(await as(pref, () => b.get('settings'))).toEqual({ scale: 125 });
    expect(await as(pref, () => b.get('missing'))).toBeUndefined();
    await as(pref, () => b.save());
    expect(shell.fixtures.files['pet-settings.json']).toBe('{\n  "settings": {\n    "scale": 125\n  }\n}');
    expect(await a.keys()).toEqual(['settings']);
    expect(await a.delete('settings')).toBe(true);
    expect(await as(pref, () => b.length())).toBe(0);
    // A page may use only its own resource ids.
    await expect(as(pref, () => invoke('plugin:store|get', { rid: 99, key: 'settings' }))).rejects.toThrow('store 99 is not open in this window');
    await expect(load('../outside.json')).rejects.toThrow('store path "../outside.json" must not contain ".."');
  });

  it('an unreadable store file opens empty; reloading a damaged file keeps the data', async () => {
    shell.fixtures.files['broken.json'] = '{not json';
    const s = await load('broken.json');
    expect(await s.length()).toBe(0);
    await s.set('kept', true);
    await s.save();
    shell.fixtures.files['broken.json'] = '[1,';
    await expect(s.reload()).rejects.toThrow('store file broken.json is damaged; nothing was reloaded');
    expect(await s.get('kept')).toBe(true);
  });

  it('window commands act on the window named by label, in logical or physical units', async () => {
    shell.window('main').scaleFactor = 1.5;
    const cat = (await as(pref, () => getWindowByLabel('main')))!;
    await as(pref, () => cat.setSize(new LogicalSize(200, 200)));
    await as(pref, () => cat.setPosition(new PhysicalPosition(10, 20)));
    await as(pref, () => cat.setAlwaysOnTop(false));
    await as(pref, () => cat.hide());
    expect(shell.window('main')).toMatchObject({ size: { width: 300, height: 300 }, position: { x: 10, y: 20 }, alwaysOnTop: false, visible: false });
    await cat.setPosition(new LogicalPosition(10, 10));
    expect((await cat.outerPosition()).x).toBe(15);
    expect(shell.calls('plugin:window|set_size', 'preference')).toHaveLength(1);
    expect(await getWindowByLabel('nope')).toBeNull();
    await expect(invoke('plugin:window|show', { label: 'nope' })).rejects.toThrow('window not found: nope');

    shell.fixtures.cursor = { x: 5, y: 6 };
    expect(await cursorPosition()).toEqual(new PhysicalPosition(5, 6));
    const monitor = await currentMonitor();
    expect(monitor?.workArea.size.height).toBe(1040);
    shell.window('main').position = { x: 5000, y: 5000 };
    expect(await currentMonitor()).toBeNull();
  });

  it('app, image, path, autostart and process', async () => {
    expect([await getName(), await getVersion()]).toEqual(['PurrBox', '0.6.0']);
    const icon = (await defaultWindowIcon())!;
    expect(await icon.size()).toEqual({ width: 32, height: 32 });
    expect((await icon.rgba()).length).toBe(4096);
    await expect(Image.new([1, 2, 3], 1, 1)).rejects.toThrow('invalid args');
    await expect(Image.fromPath('/nowhere.png')).rejects.toThrow('failed to read image /nowhere.png');
    expect(await resolveResource('icons/32x32.png')).toBe('/usr/lib/purrbox/icons/32x32.png');
    await autostart.enable();
    expect(await autostart.isEnabled()).toBe(true);
    await autostart.disable();
    expect(await autostart.isEnabled()).toBe(false);
    const s = await load('pet-settings.json', { autoSave: false });
    await s.set('k', 1);
    await exit(0);
    expect(shell.exitCode).toBe(0);
    expect(shell.storeFile('pet-settings.json')).toEqual({ k: 1 });
  });
});

describe('menus and tray', () => {
  it('a popup delivers the chosen item to the page that built it before it answers', async () => {
    const chosen: string[] = [];
    const items = await Promise.all([
      MenuItem.new({ id: 'preferences', text: '偏好设置…', action: (id) => chosen.push(id) }),
      PredefinedMenuItem.new({ item: 'Separator' }),
      CheckMenuItem.new({ id: 'pass-through', text: '鼠标穿透', checked: false, action: (id) => chosen.push(id) }),
    ]);
    const size = await Submenu.new({ text: '窗口大小', items: [await CheckMenuItem.new({ id: 'scale-125', text: '125%', checked: true })] });
    const menu = await Menu.new({ items: [...items, size] });
    shell.onPopup = (snapshot) => {
      expect(snapshot.items?.map((i) => i.id ?? i.kind)).toHaveLength(4);
      expect(snapshot.items?.[3].items?.[0]).toMatchObject({ id: 'scale-125', text: '125%', checked: true });
      return 'pass-through';
    };
    await menu.popup();
    await settle();
    expect(chosen).toEqual(['pass-through']);
    expect(await (items[2] as CheckMenuItem).isChecked()).toBe(true);
    expect(shell.popups[0].label).toBe('main');
    expect((await menu.items()).map((i) => i.id)).toEqual(['preferences', items[1].id, 'pass-through', size.id]);
  });

  it('one tray for both pages; the menu set last is shown and acts in the page that built it', async () => {
    const picked: string[] = [];
    const mainMenu = await Menu.new({ items: [await MenuItem.new({ id: 'quit', text: '退出 PurrBox', action: () => picked.push('main') })] });
    const icon = (await defaultWindowIcon())!;
    const tray = await TrayIcon.new({ id: 'purrbox-tray', icon, menu: mainMenu, tooltip: 'PurrBox v0.6.0', showMenuOnLeftClick: true });
    expect(tray.id).toBe('purrbox-tray');

    const found = (await as(pref, () => TrayIcon.getById('purrbox-tray')))!;
    expect(found).not.toBeNull();
    const prefItem = await as(pref, () => MenuItem.new({ id: 'quit', text: '退出 PurrBox', action: () => picked.push('preference') }));
    const prefMenu = await as(pref, () => Menu.new({ items: [prefItem] }));
    await as(pref, () => found.setMenu(prefMenu));
    await as(pref, () => found.setVisible(false));
    // A second creation with the same id gives the same icon.
    const again = await as(pref, () => TrayIcon.new({ id: 'purrbox-tray' }));
    expect(again.rid).toBe(found.rid);

    expect(shell.tray('purrbox-tray')).toMatchObject({ visible: false, tooltip: 'PurrBox v0.6.0', icon: { width: 32 } });
    expect(shell.chooseTrayItem('purrbox-tray', 'quit')).toBe(true);
    await settle();
    expect(picked).toEqual(['preference']);
    expect(await as(pref, () => TrayIcon.getById('other'))).toBeNull();
  });
});
