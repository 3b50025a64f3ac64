// The pet modules' one door to the shell, on the wire contract of the page
// bridge. Unlike the bridge library, which reads the shell global at every
// call, this binds the global once, when the module loads: the shell injects
// it before any page script runs, so a page keeps the shell it was born with,
// and the units can load two pages ("main" and "preference") side by side in
// one test process, each with its own global.

import type { ShellGlobal } from '@/shell/core';

export type { ShellGlobal };

const bound: ShellGlobal | undefined =
  typeof window !== 'undefined'
    ? (window as unknown as { __PURRBOX_SHELL__?: ShellGlobal }).__PURRBOX_SHELL__
    : undefined;

export function inShell(): boolean {
  return bound !== undefined;
}

export function shellLabel(): string | undefined {
  return bound?.label;
}

export function shellInvoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  if (!bound) return Promise.reject(new Error('not running inside the PurrBox shell'));
  return bound.invoke(cmd, args) as Promise<T>;
}

/** Registers a channel callback; gives its id and a function that drops it. */
export function shellChannel(cb: (payload: unknown) => void): { id: number; drop: () => void } {
  if (!bound) throw new Error('not running inside the PurrBox shell');
  const shell = bound;
  const id = shell.transformCallback(cb);
  return { id, drop: () => shell.unregisterCallback(id) };
}

interface EventMessage {
  event: string;
  id: number;
  payload: unknown;
}

/** Listens to an event from every window; gives back the function that stops. */
export async function shellListen(
  event: string,
  handler: (payload: unknown) => void,
): Promise<() => Promise<void>> {
  const channel = shellChannel((message) => {
    handler((message as EventMessage | null)?.payload);
  });
  let eventId: number;
  try {
    eventId = await shellInvoke<number>('plugin:event|listen', {
      event,
      target: { kind: 'Any' },
      handler: channel.id,
    });
  } catch (err) {
    channel.drop();
    throw err;
  }
  let stopped = false;
  return async () => {
    if (stopped) return;
    stopped = true;
    channel.drop();
    await shellInvoke('plugin:event|unlisten', { event, eventId });
  };
}
