// The lists the backpack and market show: the default cats that match the search, then the
// loaded own or market cats that are not among them.

import type { Cat } from '@/core/api';

export interface MergeInput {
  /** The default cats, or undefined while absent (or failed). */
  defaults: readonly Cat[] | undefined;
  /** Loaded own or market cats. A list that failed after loading keeps what it had. */
  loaded: readonly Cat[];
  loggedIn: boolean;
  /** The section's search text; trimmed here. */
  search: string;
}

export function nameMatches(cat: Pick<Cat, 'name'>, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  if (wanted === '') return true;
  return (typeof cat.name === 'string' ? cat.name : '').toLowerCase().includes(wanted);
}

export function mergeCatLists({ defaults, loaded, loggedIn, search }: MergeInput): Cat[] {
  const shown = (defaults ?? []).filter((cat) => nameMatches(cat, search));
  const ids = new Set(shown.map((cat) => cat.id));
  if (!loggedIn) return shown;
  const merged = [...shown];
  for (const cat of loaded) {
    if (ids.has(cat.id)) continue;
    ids.add(cat.id);
    merged.push(cat);
  }
  return merged;
}
