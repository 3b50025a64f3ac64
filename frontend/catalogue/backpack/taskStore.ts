// The latest task of each cat, for the cards to read one by one: a new task answer wakes only
// the cards whose task changed, so a long list is not drawn again on every poll.

import { useLayoutEffect, useState, useSyncExternalStore } from 'react';
import type { CatTask } from '@/core/api';

type Listener = () => void;

export interface CatTaskStore {
  get(catId: string): CatTask | undefined;
  subscribe(catId: string, listener: Listener): () => void;
  /** Takes a new map; tells the listeners of each cat whose task is another object now. */
  set(next: ReadonlyMap<string, CatTask>): void;
}

export function createCatTaskStore(initial: ReadonlyMap<string, CatTask> = new Map()): CatTaskStore {
  let tasks = initial;
  const listeners = new Map<string, Set<Listener>>();
  return {
    get: (catId) => tasks.get(catId),
    subscribe(catId, listener) {
      let set = listeners.get(catId);
      if (!set) listeners.set(catId, (set = new Set()));
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0) listeners.delete(catId);
      };
    },
    set(next) {
      if (next === tasks) return;
      const before = tasks;
      tasks = next;
      for (const [catId, set] of listeners) {
        if (before.get(catId) === next.get(catId)) continue;
        for (const listener of [...set]) listener();
      }
    },
  };
}

/** A store that follows `latest` (the page's map of latest tasks by cat). */
export function useCatTaskStore(latest: ReadonlyMap<string, CatTask>): CatTaskStore {
  const [store] = useState(() => createCatTaskStore(latest));
  useLayoutEffect(() => store.set(latest), [store, latest]);
  return store;
}

export function useCatTask(store: CatTaskStore, catId: string): CatTask | undefined {
  return useSyncExternalStore(
    (listener) => store.subscribe(catId, listener),
    () => store.get(catId),
  );
}
