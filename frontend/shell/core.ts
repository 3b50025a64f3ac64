// The page's door to the desktop shell: the injected global, invoke, callbacks and resources.

export interface ShellGlobal {
  label: string;
  invoke(cmd: string, args?: object): Promise<unknown>;
  transformCallback(cb: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

type ShellWindow = { __PURRBOX_SHELL__?: ShellGlobal };

function injectedGlobal(): ShellGlobal | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as ShellWindow).__PURRBOX_SHELL__;
}

// Bound once, when this module loads: the shell injects its global before any page script runs,
// so a page keeps the shell it was born with. Unit tests load fresh copies of the modules to run
// the two windows' pages side by side in one process, each bound to its own global.
const bornWith = injectedGlobal();

/**
 * The shell of this page: the one it was born with, else (a global installed after this module
 * loaded, as the bridge's own tests do) whatever is installed now.
 */
export function shellGlobal(): ShellGlobal | undefined {
  return bornWith ?? injectedGlobal();
}

export function isInShell(): boolean {
  return shellGlobal() !== undefined;
}

export class NotInShellError extends Error {
  constructor() {
    super('not running inside the PurrBox shell');
    this.name = 'NotInShellError';
  }
}

export function requireShell(): ShellGlobal {
  const g = shellGlobal();
  if (!g) throw new NotInShellError();
  return g;
}

/** This window's label, or undefined outside the shell. */
export function currentLabel(): string | undefined {
  const label: unknown = shellGlobal()?.label;
  return typeof label === 'string' ? label : undefined;
}

/**
 * The common rule for native calls made by pages: skipped outside the shell, and a failure is
 * swallowed; either way the answer is `fallback` (undefined when not given). Calls whose failure
 * the caller must see (launch at login, the app's name and version) use the plain functions.
 */
export function tryInShell<T>(call: () => Promise<T>): Promise<T | undefined>;
export function tryInShell<T, F>(call: () => Promise<T>, fallback: F): Promise<T | F>;
export async function tryInShell<T, F>(call: () => Promise<T>, fallback?: F): Promise<T | F | undefined> {
  if (!isInShell()) return fallback;
  try {
    return await call();
  } catch {
    return fallback;
  }
}

export type InvokeArgs = Record<string, unknown>;

/** Calls a page command; rejects with an Error whose message is the shell's text. */
export function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const g = shellGlobal();
  if (!g) return Promise.reject(new NotInShellError());
  return invokeOn<T>(g, cmd, args);
}

/** invoke through a given page global (for calls that must reach the page that started them). */
export function invokeOn<T = unknown>(g: ShellGlobal, cmd: string, args: InvokeArgs = {}): Promise<T> {
  return g.invoke(cmd, args).then(
    (value) => value as T,
    (err: unknown) => Promise.reject(err instanceof Error ? err : new Error(String(err))),
  );
}

export function transformCallback(cb: (payload: unknown) => void, once = false): number {
  return requireShell().transformCallback(cb, once);
}

/**
 * A callback the shell can push data to (event payloads, menu and tray actions). Bound to the page
 * global that made it, so closing it reaches the same page.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (payload: T) => void;
  private readonly owner: ShellGlobal;
  private closed = false;

  constructor(onmessage: (payload: T) => void = () => {}) {
    this.owner = requireShell();
    this.onmessage = onmessage;
    this.id = this.owner.transformCallback((payload) => {
      if (!this.closed) this.onmessage(payload as T);
    });
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.owner.unregisterCallback(this.id);
  }

  toJSON(): number {
    return this.id;
  }
}

/** A shell object this page owns by number. */
export class Resource {
  readonly rid: number;
  constructor(rid: number) {
    this.rid = rid;
  }
  close(): Promise<void> {
    return invoke<null>('plugin:resources|close', { rid: this.rid }).then(() => undefined);
  }
}
