// Events between windows: broadcast, targeted sends, listeners.

import { Channel, invoke, invokeOn, requireShell } from './core';

export type EventTarget =
  | { kind: 'Any' }
  | { kind: 'AnyLabel' | 'Window' | 'Webview' | 'WebviewWindow'; label: string };

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: ShellEvent<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  /** Which targeted sends this listener takes; a string is a window label. Default: every one. */
  target?: string | EventTarget;
}

export function toEventTarget(target: string | EventTarget | undefined): EventTarget {
  if (target === undefined) return { kind: 'Any' };
  if (typeof target === 'string') return { kind: 'AnyLabel', label: target };
  return target;
}

export async function unlisten(event: string, eventId: number): Promise<void> {
  await invoke('plugin:event|unlisten', { event, eventId });
}

export async function listen<T = unknown>(
  event: string,
  handler: EventCallback<T>,
  options: ListenOptions = {},
): Promise<UnlistenFn> {
  const shell = requireShell();
  const channel = new Channel<ShellEvent<T>>((message) => handler(message));
  let eventId: number;
  try {
    eventId = await invokeOn<number>(shell, 'plugin:event|listen', {
      event,
      target: toEventTarget(options.target),
      handler: channel.id,
    });
  } catch (err) {
    channel.close();
    throw err;
  }
  let stopped = false;
  return async () => {
    if (stopped) return;
    stopped = true;
    channel.close();
    await invokeOn(shell, 'plugin:event|unlisten', { event, eventId });
  };
}

/** Like listen, but the handler runs for the first event only. */
export async function once<T = unknown>(
  event: string,
  handler: EventCallback<T>,
  options: ListenOptions = {},
): Promise<UnlistenFn> {
  let fired = false;
  let stop: UnlistenFn | undefined;
  stop = await listen<T>(
    event,
    (e) => {
      if (fired) return;
      fired = true;
      handler(e);
      void stop?.().catch(() => {});
    },
    options,
  );
  return stop;
}

/** Sends to every listener of every window, this one included. */
export async function emit<T = unknown>(event: string, payload?: T): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null });
}

/** Sends to the listeners in the windows the target names (a string is a window label). */
export async function emitTo<T = unknown>(target: string | EventTarget, event: string, payload?: T): Promise<void> {
  await invoke('plugin:event|emit_to', { target: toEventTarget(target), event, payload: payload ?? null });
}
