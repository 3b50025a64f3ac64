// The stand-in's window and web view commands refuse what the shell refuses, with its texts.

import { describe, expect, it } from 'vitest';
import { createStandinShell } from '../index';

const settle = (p: Promise<unknown>) =>
  p.then(
    (ok) => ({ ok }),
    (e: Error) => ({ err: e.message }),
  );

describe('stand-in window refusals', () => {
  it.each([
    ['plugin:window|internal_toggle_maximize', { label: 'main' }, { err: 'window main cannot be maximized' }],
    ['plugin:window|start_resize_dragging', { label: 'main', value: 'East' }, { err: 'window main is not resizable' }],
    ['plugin:window|start_resize_dragging', { label: 'preference', value: 'East' }, { ok: null }],
    ['plugin:window|internal_toggle_maximize', { label: 'preference' }, { ok: null }],
    ['plugin:webview|webview_size', { label: 'cat' }, { err: 'webview not found: cat' }],
    ['plugin:webview|internal_toggle_devtools', { label: 'main' }, { err: 'development tools are not available in window main' }],
    [
      'plugin:webview|create_webview_window',
      { options: { label: 'popup', url: '/' } },
      { err: 'creating windows is not supported: `popup` is not a configured window' },
    ],
    [
      'plugin:webview|create_webview_window',
      { options: { label: 'main', url: 'https://example.com/' } },
      { err: 'creating windows is not supported: `https://example.com/` is not on the local origin' },
    ],
    ['plugin:webview|create_webview_window', { options: { label: 'main', url: '//example.com/' } }, { err: expect.stringContaining('local origin') }],
    ['plugin:webview|create_webview_window', { options: { label: 'main', url: 'purrbox://localhost.evil/' } }, { err: expect.stringContaining('local origin') }],
    ['plugin:webview|create_webview_window', { options: { label: 'preference', url: '/preference' } }, { err: 'a window labelled `preference` already exists' }],
  ])('%s %j', async (cmd, args, answer) => {
    const shell = createStandinShell();
    expect(await settle(shell.invoke('preference', cmd, args))).toEqual(answer);
  });

  it('a refused maximize leaves the window as it was', async () => {
    const shell = createStandinShell();
    await settle(shell.invoke('main', 'plugin:window|internal_toggle_maximize', { label: 'main' }));
    expect(shell.window('main').maximized).toBe(false);
  });
});
