// The page's door to the desktop shell: the injected global, invoke, callbacks and resources.

export interface ShellGlobal {
  label: string;
  invoke(cmd: string, args?: object): Promise<unknown>;
  transformCallback(cb: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

type ShellWindow = { __PURRBOX_SHELL__?: ShellGlobal };

/** The global the shell injected into this page, if any. Read at every call, never cached. */
export function shellGlobal(): ShellGlobal | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as ShellWindow).__PURRBOX_SHELL__;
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
  return shellGlobal()?.label;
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
