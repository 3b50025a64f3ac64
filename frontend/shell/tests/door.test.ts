// The library's own rules for feature code: a page keeps the shell it was born with, and the
// common skip-and-swallow rule of native calls.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ShellGlobal } from '../core';

type ShellWindow = { __PURRBOX_SHELL__?: ShellGlobal };
const win = window as unknown as ShellWindow;

function fakeGlobal(label: string): ShellGlobal {
  return { label, invoke: async () => label, transformCallback: () => 1, unregisterCallback: () => {} };
}

/** A fresh copy of the library, loaded while `global` is installed (or none). */
async function loadLibrary(global?: ShellGlobal) {
  vi.resetModules();
  if (global) win.__PURRBOX_SHELL__ = global;
  else delete win.__PURRBOX_SHELL__;
  return import('..');
}

afterEach(() => {
  delete win.__PURRBOX_SHELL__;
});

describe('the page global', () => {
  it('is bound when the library loads, so a page keeps its own shell', async () => {
    const main = await loadLibrary(fakeGlobal('main'));
    const preference = await loadLibrary(fakeGlobal('preference'));
    delete win.__PURRBOX_SHELL__;
    expect([main.currentLabel(), preference.currentLabel()]).toEqual(['main', 'preference']);
    expect(main.isInShell()).toBe(true);
  });

  it('is read at the call when none was there at load', async () => {
    const shell = await loadLibrary();
    expect(shell.isInShell()).toBe(false);
    win.__PURRBOX_SHELL__ = fakeGlobal('main');
    expect(shell.currentLabel()).toBe('main');
  });
});

describe('tryInShell', () => {
  const answers = async (): Promise<string> => 'ran';
  const refuses = async (): Promise<string> => Promise.reject(new Error('refused'));
  it.each([
    ['outside the shell the call is skipped', undefined, answers, 'fallback', false],
    ['a failure is swallowed', fakeGlobal('main'), refuses, 'fallback', true],
    ['an answer comes through', fakeGlobal('main'), answers, 'ran', true],
  ] as const)('%s', async (_name, global, call, answer, ran) => {
    const shell = await loadLibrary(global);
    const spy = vi.fn(call);
    await expect(shell.tryInShell(spy, 'fallback')).resolves.toBe(answer);
    expect(spy).toHaveBeenCalledTimes(ran ? 1 : 0);
  });
});
