// Loads a fresh copy of the pet modules for one page, bound to the given
// shell global (or to none: a page outside the shell).

import { vi } from 'vitest';
import type { ShellGlobal } from '@/shell';

export async function loadPetPage(shell?: ShellGlobal) {
  vi.resetModules();
  const win = window as unknown as { __PURRBOX_SHELL__?: ShellGlobal };
  if (shell) win.__PURRBOX_SHELL__ = shell;
  else delete win.__PURRBOX_SHELL__;
  try {
    // The folder's own index: every module of it, loaded afresh together.
    return await import('../index');
  } finally {
    delete win.__PURRBOX_SHELL__;
  }
}

export type PetPage = Awaited<ReturnType<typeof loadPetPage>>;
