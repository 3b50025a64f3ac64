import { describe, expect, it } from 'vitest';
import { act, renderHook, waitFor } from '@testing-library/react';
import { petStandin, type PetStandin } from './standinPages';
import { loadPetPage } from './loadPage';

const storing = (settings: object) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });
const windowCmds = (s: PetStandin, from = 0) =>
  s.shell.log
    .slice(from)
    .map((c) => c.cmd)
    .filter((c) => c.startsWith('plugin:window|') && c !== 'plugin:window|get_all_windows');

describe('usePetSettings', () => {
  it('in "main": loads, applies, places the cat by default, is ready, then listens', async () => {
    const shell = petStandin(storing({ scale: 150 }));
    const pet = await loadPetPage(shell.page('main'));
    const { result } = renderHook(() => pet.usePetSettings());
    expect(result.current.ready).toBe(false);
    expect(result.current.settings.scale).toBe(100);
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.settings.scale).toBe(150);
    expect(windowCmds(shell)).toEqual([
      'plugin:window|current_monitor',
      'plugin:window|set_size', 'plugin:window|set_always_on_top', 'plugin:window|set_ignore_cursor_events',
      'plugin:window|set_skip_taskbar', 'plugin:window|show',
      'plugin:window|current_monitor', 'plugin:window|outer_size', 'plugin:window|set_position',
    ]);
    expect(shell.shell.window('main')).toMatchObject({ size: { width: 480, height: 480 }, position: { x: 1424, y: 544 } });
    await waitFor(() => expect(shell.calls('plugin:event|listen')).toHaveLength(1));
    const mark = shell.shell.log.length;
    await act(() => shell.page('preference').invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: { scale: 75 } }));
    await waitFor(() => expect(result.current.settings.scale).toBe(75));
    await waitFor(() => expect(windowCmds(shell, mark)).toContain('plugin:window|show'));
    expect(shell.shell.window('main').size).toEqual({ width: 240, height: 240 });
  });

  it('with a stored position, moves the cat there and skips the default placement', async () => {
    const shell = petStandin(storing({ position: { x: 40, y: 50 } }));
    const pet = await loadPetPage(shell.page('main'));
    const { result } = renderHook(() => pet.usePetSettings());
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(shell.calls('plugin:window|set_position').map((c) => c.args.value)).toEqual([{ Physical: { x: 40, y: 50 } }]);
  });

  it('in "preference": applies nothing to a window; updates reach the store and the tray', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('preference'));
    await pet.initTray();
    const { result } = renderHook(() => pet.usePetSettings());
    await waitFor(() => expect(result.current.ready).toBe(true));
    let record: unknown;
    await act(async () => {
      record = await result.current.updateSettings({ trayVisible: false });
    });
    expect(record).toMatchObject({ trayVisible: false });
    expect(result.current.settings.trayVisible).toBe(false);
    expect(shell.shell.tray('purrbox-tray')!.visible).toBe(false);
    expect(windowCmds(shell)).toEqual([]);
    shell.fail('plugin:tray|set_visible', 'tray gone');
    await expect(result.current.updateSettings({ trayVisible: true })).rejects.toThrow('tray gone');
    shell.heal('plugin:tray|set_visible'); // before the tray's own debounced refresh runs
    await expect(result.current.updateSettings({ scale: 80 })).resolves.toMatchObject({ scale: 80 });
  });

  it('in "main": an update is applied at once and again when its broadcast returns', async () => {
    const shell = petStandin();
    const pet = await loadPetPage(shell.page('main'));
    const { result, unmount } = renderHook(() => pet.usePetSettings());
    await waitFor(() => expect(shell.calls('plugin:event|listen')).toHaveLength(1));
    const before = shell.calls('plugin:window|set_size').length;
    await act(() => result.current.updateSettings({ scale: 125 }));
    await waitFor(() => expect(shell.calls('plugin:window|set_size').length).toBe(before + 2));
    unmount();
    await waitFor(() => expect(shell.calls('plugin:event|unlisten')).toHaveLength(1));
  });
});
