import { isInShell } from '@/shell/core';

export const PET_WINDOW_CLASS = 'pet-window';
export const PREFERENCE_WINDOW_CLASS = 'preference-window';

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
    body.remove(PET_WINDOW_CLASS, PREFERENCE_WINDOW_CLASS);
    body.add(label === 'preference' ? PREFERENCE_WINDOW_CLASS : PET_WINDOW_CLASS);
  } catch {
    body.add(PET_WINDOW_CLASS);
  }
}
