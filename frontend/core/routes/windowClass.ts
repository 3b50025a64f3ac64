import { isInShell } from '@/shell/core';

export const PET_WINDOW_CLASS = 'pet-window';
export const PREFERENCE_WINDOW_CLASS = 'preference-window';

export type WindowKind = 'pet' | 'preference';
const classOf: Record<WindowKind, string> = { pet: PET_WINDOW_CLASS, preference: PREFERENCE_WINDOW_CLASS };

/** Marks the body as this window's, taking the other window's class off; gives back what takes it off again. */
export function setWindowBody(kind: WindowKind): () => void {
  const body = document.body.classList;
  body.remove(PET_WINDOW_CLASS, PREFERENCE_WINDOW_CLASS);
  body.add(classOf[kind]);
  return () => body.remove(classOf[kind]);
}

/** The window the body is marked as (the preference window's class wins), or null. */
export function bodyWindowKind(): WindowKind | null {
  const body = document.body.classList;
  if (body.contains(PREFERENCE_WINDOW_CLASS)) return 'preference';
  if (body.contains(PET_WINDOW_CLASS)) return 'pet';
  return null;
}

/** Reads this window's label through the shell's window module (its own chunk; no command is sent). */
export type LabelReader = () => Promise<string>;

const readLabel: LabelReader = () => import('@/shell/window').then((m) => m.getCurrentWindow().label);

/**
 * Marks the body with the window's class, once per page load. In the shell the class follows
 * the window's label, not the path, so the login page inside the preference window keeps the
 * preference look. `isMounted` guards against a root that went away while the label loaded.
 */
export async function markWindowBody(isMounted: () => boolean, reader: LabelReader = readLabel): Promise<void> {
  const body = document.body.classList;
  if (!isInShell()) {
    body.add(location.pathname.startsWith('/preference') ? PREFERENCE_WINDOW_CLASS : PET_WINDOW_CLASS);
    return;
  }
  try {
    const label = await reader();
    if (!isMounted()) return;
    setWindowBody(label === 'preference' ? 'preference' : 'pet');
  } catch {
    body.add(PET_WINDOW_CLASS);
  }
}
