import { currentLabel, isInShell } from '@/shell/core';
import { bodyWindowKind } from './windowClass';

export type HomePath = '/' | '/preference';

// The path this document was loaded at: outside the shell it decides the window's kind until
// the root route has marked the body.
const loadPath = typeof location === 'undefined' ? '/' : location.pathname;

/**
 * The home page of the window this page runs in: "/preference" for the preference window,
 * "/" (the cat) for every other. The cat page must never open inside the preference window,
 * so guards, log-in and the error pages send a window home through this.
 */
export function windowHomePath(): HomePath {
  if (isInShell()) return currentLabel() === 'preference' ? '/preference' : '/';
  if (typeof document !== 'undefined') {
    const kind = bodyWindowKind();
    if (kind) return kind === 'preference' ? '/preference' : '/';
  }
  return loadPath.startsWith('/preference') ? '/preference' : '/';
}
