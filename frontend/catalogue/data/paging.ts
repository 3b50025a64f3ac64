// Paging of the two cat lists: 8 a page, the next offset is what has been served so far.

import type { Cat } from '@/core/api';
import type { CatPage } from './records';

export const CAT_PAGE_SIZE = 8;

/** The next `skip`, or undefined at the end: an empty page, or as many served as the last `count`. */
export function nextCatPageParam(lastPage: CatPage, allPages: readonly CatPage[]): number | undefined {
  if (lastPage.served === 0) return undefined;
  const served = allPages.reduce((sum, page) => sum + page.served, 0);
  if (lastPage.count !== undefined && served >= lastPage.count) return undefined;
  return served;
}

/** The cats of all loaded pages in order, each id once (offset pages shift as cats are added). */
export function loadedCats(data: { pages: readonly CatPage[] } | undefined): Cat[] {
  if (!data) return [];
  const seen = new Set<string>();
  const cats: Cat[] = [];
  for (const page of data.pages) {
    for (const cat of page.data) {
      if (seen.has(cat.id)) continue;
      seen.add(cat.id);
      cats.push(cat);
    }
  }
  return cats;
}

/** The held my-cats answer's key: the token (empty when absent), a colon, the trimmed search. */
export const heldKey = (token: string | null | undefined, search: string): string => `${token ?? ''}:${search}`;

interface Held {
  key: string;
  cats: Cat[];
}

/**
 * The backpack's pages, coping with a server that ignores `limit`: an answer of more than 8 cats
 * is held and later pages of the same key are cut from it without asking again. The first page
 * always asks, so a refresh renews the held answer.
 */
export function createOwnCatsPager() {
  let held: Held | null = null;
  const slice = (cats: Cat[], skip: number) => cats.slice(skip, skip + CAT_PAGE_SIZE);

  return {
    held: (): Held | null => held,
    async page(key: string, skip: number, ask: (skip: number) => Promise<CatPage>): Promise<CatPage> {
      if (skip > 0 && held && held.key === key) {
        const data = slice(held.cats, skip);
        return { data, served: data.length, count: held.cats.length };
      }
      const answer = await ask(skip);
      if (answer.data.length <= CAT_PAGE_SIZE) {
        held = null;
        return answer;
      }
      held = { key, cats: answer.data };
      const data = slice(answer.data, skip);
      const count = answer.count ? answer.count : answer.data.length;
      return { data, served: data.length, count };
    },
  };
}

export type OwnCatsPager = ReturnType<typeof createOwnCatsPager>;
