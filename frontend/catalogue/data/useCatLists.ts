// The two cat lists of the catalogue with their paging: the default cats, the user's own cats
// (backpack) and the market's, each list with its search text, its held pages and its load-more.

import { useCallback, useMemo, useState } from 'react';
import { useInfiniteQuery, useQuery, type InfiniteData, type UseInfiniteQueryResult } from '@tanstack/react-query';
import {
  CatsService,
  defaultCatsQuery,
  loadNextPage,
  marketCatsKey,
  marketCatsQuery,
  myCatsKey,
  myCatsQuery,
  readCatPage,
  type Cat,
  type PagedList,
} from '@/core/api';
import type { QueryKey } from '@tanstack/react-query';
import { useSingleFlight } from '@/core/forms';
import { isCatalogueSection, useLatest } from './hooks';
import { mergeCatLists } from './merge';
import { createCatPager, heldKey, loadedCats } from './paging';

/** What a load-more call came to: nothing asked (no next page, or one on its way), or the answer. */
export type PageOutcome = 'skipped' | 'loaded' | 'failed';

export interface CatList {
  /** The merged list the section shows: matching default cats, then the loaded ones. */
  cats: Cat[];
  /** The loaded own (backpack) or market cats of the current search. */
  loaded: Cat[];
  loading: boolean;
  hasNextPage: boolean;
  /** A next page is being fetched. */
  loadingMore: boolean;
  /** The scroll handler's call: fetches the next page unless there is none or one is on its way. */
  loadMore: () => Promise<PageOutcome>;
  /** The last fetch of this list (or of the default cats) failed. */
  failed: boolean;
  /** The untrimmed search text as typed; the query uses it trimmed. */
  search: string;
  setSearch: (text: string) => void;
}

/** One next-page request at a time: the library's fetching state plus the page's own flight. */
function useLoadMore(query: UseInfiniteQueryResult<InfiniteData<PagedList<Cat>, unknown>>, queryKey: QueryKey) {
  const { pending, isRunning, run } = useSingleFlight();
  const latest = useLatest({ query, queryKey });
  const loadMore = useCallback(async (): Promise<PageOutcome> => {
    const { query: q, queryKey: key } = latest.current;
    if (!q.hasNextPage || q.isFetchingNextPage || isRunning()) return 'skipped';
    let outcome: PageOutcome = 'failed';
    await run(true, async () => {
      // Never cancels a running refresh of the list: the call then joins it.
      const result = await loadNextPage(key, () => q.fetchNextPage({ cancelRefetch: false }));
      outcome = result.isError ? 'failed' : 'loaded';
    });
    return outcome;
  }, [latest, isRunning, run]);
  return { loadMore, loadingMore: pending !== null || query.isFetchingNextPage };
}

export function useCatLists(token: string | null, loggedIn: boolean, activeSection: string) {
  const inCatalogue = isCatalogueSection(activeSection);
  const [backpackSearch, setBackpackSearch] = useState('');
  const [marketSearch, setMarketSearch] = useState('');
  const ownSearch = backpackSearch.trim();
  const marketTrimmed = marketSearch.trim();

  // Page state: lost with the page.
  const [pager] = useState(createCatPager);
  const [marketPager] = useState(createCatPager);

  const defaultCats = useQuery({ ...defaultCatsQuery(), enabled: inCatalogue });
  const myCats = useInfiniteQuery({
    ...myCatsQuery(token, ownSearch, (request) =>
      pager.page(heldKey(token, ownSearch), request.skip, async (skip) =>
        readCatPage(await CatsService.listMyCats({ ...request, skip })),
      ),
    ),
    enabled: loggedIn && activeSection === 'backpack',
  });
  const marketCats = useInfiniteQuery({
    ...marketCatsQuery(token, marketTrimmed, (request) =>
      marketPager.page(heldKey(token, marketTrimmed), request.skip, async (skip) =>
        readCatPage(await CatsService.listMarketCats({ ...request, skip })),
      ),
    ),
    enabled: loggedIn && activeSection === 'market',
  });

  const defaultList = defaultCats.data?.data;
  const ownLoaded = useMemo(() => loadedCats(myCats.data), [myCats.data]);
  const marketLoaded = useMemo(() => loadedCats(marketCats.data), [marketCats.data]);

  const backpackMore = useLoadMore(myCats, myCatsKey(token, ownSearch));
  const marketMore = useLoadMore(marketCats, marketCatsKey(token, marketTrimmed));
  const listOf = (
    query: typeof myCats,
    loaded: Cat[],
    more: ReturnType<typeof useLoadMore>,
    search: string,
    setSearch: (text: string) => void,
    cats: Cat[],
  ): CatList => ({
    cats,
    loaded,
    // A failed list is not loading: the default cats show instead of endless skeletons.
    loading: defaultCats.isLoading || (loggedIn && query.data === undefined && loaded.length === 0 && !query.isError),
    hasNextPage: query.hasNextPage,
    failed: defaultCats.isError || (loggedIn && query.isError),
    ...more,
    search,
    setSearch,
  });
  // The same array while nothing in it changed, so the card grid is not drawn again.
  const backpackCats = useMemo(
    () => mergeCatLists({ defaults: defaultList, loaded: ownLoaded, loggedIn, search: backpackSearch }),
    [defaultList, ownLoaded, loggedIn, backpackSearch],
  );
  const marketShown = useMemo(
    () => mergeCatLists({ defaults: defaultList, loaded: marketLoaded, loggedIn, search: marketSearch }),
    [defaultList, marketLoaded, loggedIn, marketSearch],
  );

  return {
    backpack: listOf(myCats, ownLoaded, backpackMore, backpackSearch, setBackpackSearch, backpackCats),
    market: listOf(marketCats, marketLoaded, marketMore, marketSearch, setMarketSearch, marketShown),
    defaultList,
    ownLoaded,
    /** The own cats' answer: a new one is what the desktop-cat sync follows. */
    ownAnswer: myCats.data,
  };
}
