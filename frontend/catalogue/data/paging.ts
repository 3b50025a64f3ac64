// The cat lists' pages: loaded cats, and the held answer of a server that ignores `limit`.

import { catPageSize, type Cat, type PagedList } from '@/core/api';

type CatPage = PagedList<Cat>;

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

/** A held answer's key: the token (empty when absent), a colon, the trimmed search. */
export const heldKey = (token: string | null | undefined, search: string): string => `${token ?? ''}:${search}`;

interface Held {
  key: string;
  cats: Cat[];
}

/**
 * A list's pages, coping with a server that ignores `limit`: an answer of more than 8 cats is held
 * and later pages of the same key are cut from it without asking again, so a page never draws
 * more than 8. The first page always asks, so a refresh renews the held answer. One per list.
 */
export function createCatPager() {
  let held: Held | null = null;
  const slice = (cats: Cat[], skip: number) => cats.slice(skip, skip + catPageSize);

  return {
    held: (): Held | null => held,
    async page(key: string, skip: number, ask: (skip: number) => Promise<CatPage>): Promise<CatPage> {
      if (skip > 0 && held && held.key === key) {
        const data = slice(held.cats, skip);
        return { data, count: held.cats.length };
      }
      const answer = await ask(skip);
      if (answer.data.length <= catPageSize) {
        held = null;
        return answer;
      }
      held = { key, cats: answer.data };
      const data = slice(answer.data, skip);
      const count = answer.count ? answer.count : answer.data.length;
      return { data, count };
    },
  };
}

export type CatPager = ReturnType<typeof createCatPager>;
