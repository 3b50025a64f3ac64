// The desktop shell injects this global into its own pages before any script runs.
interface ShellGlobal {
  label?: unknown;
}

function shellGlobal(): ShellGlobal | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as { __PURRBOX_SHELL__?: ShellGlobal }).__PURRBOX_SHELL__;
}

/** True when the page runs inside the desktop shell; native operations are skipped otherwise. */
export function isInShell(): boolean {
  return shellGlobal() !== undefined;
}

/**
 * The label of the window this page runs in, read synchronously from the shell global.
 * Outside the shell there are no windows: undefined.
 */
export function shellWindowLabel(): string | undefined {
  const label = shellGlobal()?.label;
  return typeof label === 'string' ? label : undefined;
}
