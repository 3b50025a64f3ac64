// Ending and restarting the program.

import { invoke } from './core';

/** Ends the program with this code after the shell's exit handling (stores are saved). */
export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}

export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}
