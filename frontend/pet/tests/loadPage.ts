// Loads a fresh copy of the pet modules for one page, bound to the given
// shell global (or to none: a page outside the shell).

import { vi } from 'vitest';
import type { ShellGlobal } from '../shellPort';

export async function loadPetPage(shell?: ShellGlobal) {
  vi.resetModules();
  if (shell) window.__PURRBOX_SHELL__ = shell;
  else delete window.__PURRBOX_SHELL__;
  try {
    const [settings, petWindow, tray, lock, pictures, hook] = await Promise.all([
      import('../settings'),
      import('../petWindow'),
      import('../tray'),
      import('../settingsLock'),
      import('../catPictures'),
      import('../usePetSettings'),
    ]);
    return { ...settings, ...petWindow, ...tray, ...lock, ...pictures, ...hook };
  } finally {
    delete window.__PURRBOX_SHELL__;
  }
}

export type PetPage = Awaited<ReturnType<typeof loadPetPage>>;
