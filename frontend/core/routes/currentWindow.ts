// Loaded on demand by the root route: the current window's label, as the shell injected it.
import { shellWindowLabel } from '@/core/isInShell';

export function currentWindowLabel(): string {
  const label = shellWindowLabel();
  if (label === undefined) throw new Error('no window label');
  return label;
}
