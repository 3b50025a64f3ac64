// The shell stand-in with the pet's two pages, each page global wrapped so
// that a test can make any command fail or answer late.

import { createStandinPage, createStandinShell, type StandinShell } from '@/shell/standin';
import type { MonitorFixture, ShellFixtures } from '@/shell/standin';
import type { ShellGlobal } from '@/shell/core';

export interface PetStandin {
  shell: StandinShell;
  page(label: string): ShellGlobal;
  fail(cmd: string, message?: string): void;
  heal(cmd: string): void;
  /** Time a command takes to answer after it has acted. */
  lag(cmd: string, ms: number): void;
  /** Every command waits this long before it acts, so that updates overlap. */
  delay(ms: number): void;
  calls(cmd: string, label?: string): { label: string; args: Record<string, unknown> }[];
  /** Menu items made and not freed by a page. */
  liveMenuItems(label: string): number;
  setMonitor(x: number, y: number, width: number, height: number, scaleFactor?: number): void;
}

export function monitor(x: number, y: number, width: number, height: number, scaleFactor = 1): MonitorFixture {
  return {
    name: 'Virtual-1',
    position: { x, y },
    size: { width, height },
    workArea: { position: { x, y }, size: { width, height } },
    scaleFactor,
  };
}

export function petStandin(fixtures: Partial<ShellFixtures> = {}): PetStandin {
  const shell = createStandinShell({ fixtures });
  const failures = new Map<string, string>();
  const lags = new Map<string, number>();
  let before = 0;
  const pages = new Map<string, ShellGlobal>();
  const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

  function page(label: string): ShellGlobal {
    const existing = pages.get(label);
    if (existing) return existing;
    const inner = createStandinPage(shell, label).global;
    const wrapped: ShellGlobal = {
      label,
      async invoke(cmd, args) {
        if (before > 0) await sleep(before);
        const failure = failures.get(cmd);
        if (failure !== undefined) throw new Error(failure);
        const answer = await inner.invoke(cmd, args);
        const lag = lags.get(cmd);
        if (lag) await sleep(lag);
        return answer;
      },
      transformCallback: (cb, once) => inner.transformCallback(cb, once),
      unregisterCallback: (id) => inner.unregisterCallback(id),
    };
    pages.set(label, wrapped);
    return wrapped;
  }

  return {
    shell,
    page,
    fail: (cmd, message = 'injected failure') => void failures.set(cmd, message),
    heal: (cmd) => void failures.delete(cmd),
    lag: (cmd, ms) => void lags.set(cmd, ms),
    delay: (ms) => {
      before = ms;
    },
    calls: (cmd, label) =>
      shell.calls(cmd, label).map((e) => ({ label: e.label, args: e.args as Record<string, unknown> })),
    liveMenuItems(label) {
      const made = new Set<number>();
      for (const e of shell.calls('plugin:menu|new', label)) {
        if (Array.isArray(e.result)) made.add(e.result[0] as number);
      }
      for (const e of shell.calls('plugin:resources|close', label)) made.delete(e.args.rid as number);
      return made.size;
    },
    setMonitor(x, y, width, height, scaleFactor = 1) {
      shell.fixtures.monitors = [monitor(x, y, width, height, scaleFactor)];
    },
  };
}
