// The stand-in's menus and tray refuse what the shell refuses, with its texts.

import { describe, expect, it } from 'vitest';
import { createStandinShell } from '../index';

const settle = (p: Promise<unknown>) =>
  p.then(
    (ok) => ({ ok }),
    (e: Error) => ({ err: e.message }),
  );

describe('stand-in menu and tray refusals', () => {
  it('refuses menu bars, a menu inside itself and accelerators on submenus', async () => {
    const shell = createStandinShell();
    const call = (cmd: string, args: object) => settle(shell.invoke('main', cmd, args));
    const [inner] = (await shell.invoke('main', 'plugin:menu|new', { kind: 'Submenu', options: { text: 'in' } })) as [number];
    const [outer] = (await shell.invoke('main', 'plugin:menu|new', {
      kind: 'Submenu',
      options: { text: 'out', items: [[inner, 'Submenu']] },
    })) as [number];
    const [menu] = (await shell.invoke('main', 'plugin:menu|new', { kind: 'Menu', options: {} })) as [number];
    expect(await call('plugin:menu|append', { rid: inner, kind: 'Submenu', items: [[outer, 'Submenu']] })).toEqual({
      err: 'a menu cannot contain itself',
    });
    expect(await call('plugin:menu|items', { rid: inner, kind: 'Submenu' })).toEqual({ ok: [] });
    expect(await call('plugin:menu|set_accelerator', { rid: inner, kind: 'Submenu', accelerator: 'Ctrl+Q' })).toEqual({
      err: 'Submenu items have no accelerator',
    });
    expect(await call('plugin:menu|set_as_app_menu', { rid: menu })).toEqual({ err: 'menu bars are not available on this desktop' });
    expect(await call('plugin:menu|set_as_help_menu_for_nsapp', { rid: menu })).toEqual({
      err: '`set_as_help_menu_for_nsapp` is only available on macOS',
    });
  });

  it('a removed tray icon says so; icon folders are absolute', async () => {
    const shell = createStandinShell();
    const [rid] = (await shell.invoke('main', 'plugin:tray|new', { options: { id: 't' } })) as [number];
    expect(await settle(shell.invoke('main', 'plugin:tray|set_temp_dir_path', { rid, path: 'rel' }))).toEqual({
      err: 'invalid args `path`: the icon folder must be an absolute path',
    });
    await shell.invoke('main', 'plugin:tray|remove_by_id', { id: 't' });
    expect(await settle(shell.invoke('main', 'plugin:tray|set_visible', { rid, visible: true }))).toEqual({
      err: 'tray icon `t` was removed',
    });
  });
});
