// Puts a stand-in page global into a window (jsdom in Vitest, or a browser page with the shell in
// the same document).

import type { ShellGlobal } from '../core';
import type { Json, PageConnection, StandinShell } from './shell';

export interface StandinPage {
  readonly label: string;
  readonly global: ShellGlobal;
  readonly connection: PageConnection;
  /** Like a page reload: callbacks, listeners and resources are dropped. */
  reload(): void;
  /** Removes the global from the window it was installed in (if it is still this one). */
  uninstall(): void;
}

/**
 * Makes the global of one page connected to the stand-in. Channel data arrives in a microtask, as
 * it would arrive from the shell after the current script.
 */
export function createStandinPage(
  shell: StandinShell,
  label: string,
  options: { localOrigin?: boolean } = {},
): StandinPage & { install(target: object): StandinPage } {
  let callbacks = new Map<number, (payload: unknown) => void>();
  let next = 1;
  let installedIn: { __PURRBOX_SHELL__?: ShellGlobal } | null = null;
  const connection = shell.connect(
    label,
    (cb: number, payload: Json) => {
      const owner = callbacks;
      queueMicrotask(() => owner.get(cb)?.(payload));
    },
    options,
  );
  const global: ShellGlobal = {
    label,
    invoke: (cmd, args) => connection.invoke(cmd, args ?? {}),
    transformCallback(cb, once = false) {
      const id = next++;
      const owner = callbacks;
      owner.set(
        id,
        once
          ? (p) => {
              owner.delete(id);
              cb(p);
            }
          : cb,
      );
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
  Object.freeze(global);
  const page = {
    label,
    global,
    connection,
    reload() {
      callbacks = new Map();
      connection.reload();
    },
    uninstall() {
      if (installedIn && installedIn.__PURRBOX_SHELL__ === global) delete installedIn.__PURRBOX_SHELL__;
      installedIn = null;
    },
    install(target: object) {
      installedIn = target as { __PURRBOX_SHELL__?: ShellGlobal };
      installedIn.__PURRBOX_SHELL__ = global;
      return page;
    },
  };
  return page;
}

/** Installs a page of the stand-in as `window.__PURRBOX_SHELL__` of `win`. */
export function installStandinPage(
  win: object,
  shell: StandinShell,
  label: string,
  options: { localOrigin?: boolean } = {},
): StandinPage {
  return createStandinPage(shell, label, options).install(win);
}
