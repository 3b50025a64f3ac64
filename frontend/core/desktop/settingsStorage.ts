// Whether the settings record reaches its file: the problem this window found (an unread file,
// a save that failed), what the other window found, and the event that carries it between them.

import { isInShell, listen, type UnlistenFn } from '@/shell';
import { shortText } from '@/core/i18n';

/** What a window found of the settings file, when that changed: its problem, or null once a save worked. */
export const settingsStorageEvent = 'purrbox-settings-storage';

/**
 * The settings file could not be read (the defaults are in use and nothing is saved) or a
 * change could not be saved; `detail` is the shell's text. None once a save succeeds.
 */
export interface SettingsStorageProblem {
  failed: 'read' | 'save';
  detail: string;
}

let storageProblem: SettingsStorageProblem | null = null;
const storageListeners = new Set<() => void>();

export function getSettingsStorageProblem(): SettingsStorageProblem | null {
  return storageProblem;
}

/** For useSyncExternalStore: the listener is called whenever the problem changes. */
export function subscribeSettingsStorage(listener: () => void): () => void {
  storageListeners.add(listener);
  return () => {
    storageListeners.delete(listener);
  };
}

/** True when the problem changed. Set by the store's reads and saves, and by the other window. */
export function setStorageProblem(next: SettingsStorageProblem | null): boolean {
  if (next?.failed === storageProblem?.failed && next?.detail === storageProblem?.detail) return false;
  storageProblem = next;
  for (const listener of [...storageListeners]) listener();
  return true;
}

/**
 * Only the program's two windows may emit at all (the shell grants its events to them alone), but
 * the detail is another window's text: it is held cut, as it is drawn, whatever its size.
 */
function readStorageProblem(value: unknown): SettingsStorageProblem | null | undefined {
  if (value === null) return null;
  if (typeof value !== 'object') return undefined;
  const { failed, detail } = value as Record<string, unknown>;
  if ((failed !== 'read' && failed !== 'save') || typeof detail !== 'string') return undefined;
  return { failed, detail: shortText(detail) };
}

/**
 * Follows what the other window finds of the settings file, so that a change made there (the
 * tray, the cat menu) that was not kept is said here too, and a save that worked there ends it.
 * An unread file here stays what this window says over the other's failed saves.
 */
export async function followSettingsStorage(): Promise<() => void> {
  if (!isInShell()) return () => {};
  let stop: UnlistenFn | undefined;
  try {
    stop = await listen(settingsStorageEvent, (event) => {
      const problem = readStorageProblem(event?.payload);
      if (problem === undefined) return;
      if (problem === null) {
        if (storageProblem?.failed === 'save') setStorageProblem(null);
      } else if (problem.failed === 'read' || storageProblem?.failed !== 'read') {
        setStorageProblem(problem);
      }
    });
  } catch {
    return () => {};
  }
  return () => {
    stop?.().catch(() => {});
  };
}
