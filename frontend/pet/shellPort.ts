// The pet modules' one door to the shell. Every call goes through here so
// that the pet code has a single place that knows how the page reaches the
// shell.

export interface ShellGlobal {
  label: string;
  invoke(cmd: string, args?: object): Promise<unknown>;
  transformCallback(cb: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __PURRBOX_SHELL__?: ShellGlobal;
  }
}

// The shell injects its global before any page script runs, so it is read
// once, when this module loads. A page keeps the shell it was born with.
const bound: ShellGlobal | undefined =
  typeof window !== 'undefined' ? window.__PURRBOX_SHELL__ : undefined;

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
