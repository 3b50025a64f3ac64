// The catalogue's server state and effects in the preference page: the cat lists and their
// paging, the task poll, the credits, the four catalogue mutations, and the ties between the
// server's cats and the desktop cat in the settings record. The page's `activeSection` and its
// shop flag decide what fetches and polls.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import {
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
  type InfiniteData,
  type UseInfiniteQueryResult,
} from '@tanstack/react-query';
import {
  ApiError,
  CatsService,
  creditsQuery,
  defaultCatsQuery,
  hasToken,
  marketCatsQuery,
  myCatTasksKey,
  myCatTasksQuery,
  myCatsQuery,
  orderedTask,
  readCatPage,
  refresh,
  refreshPlans,
  showApiError,
  type Cat,
  type CatTask,
  type CreditsSummary,
  type PagedList,
} from '@/core/api';
import { useSingleFlight } from '@/core/forms';
import { translate, type TextKey } from '@/core/i18n';
import { readStoredToken, subscribeAccessToken } from '@/core/session';
import { showErrorToast, showSuccessToast } from '@/core/toast';
import type { PetSettings, PetSettingsPatch } from '@/core/desktop';
import { desktopPatchFor, desktopSyncPatch, readyForDesktop } from './desktop';
import { mergeCatLists } from './merge';
import { createCatPager, heldKey, loadedCats } from './paging';
import { gifCost, knownBalance } from './credits';
import {
  BACKPACK_REFRESH_MS,
  anyLatestTaskRunning,
  latestTaskByCat,
  noteTaskStatuses,
  taskPollInterval,
  withTaskAtHead,
} from './tasks';

type DesktopSettings = Pick<
  PetSettings,
  'language' | 'desktopCatId' | 'desktopCatGifUrl' | 'desktopCatSleepGifUrl' | 'desktopCatCuteGifUrl'
>;

export interface CatalogueOptions {
  /** The page's current section id ("backpack", "market", "profile", …). */
  activeSection: string;
  /** From `usePetSettings` of the page. */
  settings: DesktopSettings;
  updateSettings: (patch: PetSettingsPatch) => Promise<unknown>;
  /** After a rename succeeded, before the refresh: close the rename dialog, clear its text and error. */
  onCatRenamed?: (catId: string) => void;
  /** After a purchase succeeded, before the refreshes: close the purchase confirmation. */
  onCatPurchased?: (catId: string) => void;
}

export interface RenameVariables {
  catId: string;
  name: string;
}

export interface AnimateVariables {
  cat: Cat;
  action: 'walk' | 'cute';
  /** Put the cat on the desktop once its walk GIF exists (only after the server accepted). */
  putOnDesktop?: boolean;
  /** Sent as `cute_style` for "cute" ("cute" when not given). */
  cuteStyle?: string;
}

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

const isCatalogueSection = (section: string) => section === 'backpack' || section === 'market';

function useSessionToken(): string | null {
  return useSyncExternalStore(subscribeAccessToken, readStoredToken, () => null);
}

/** Always holds the latest value, for callbacks that outlive a render. */
function useLatest<T>(value: T) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

/** One next-page request at a time: the library's fetching state plus the page's own flight. */
function useLoadMore(query: UseInfiniteQueryResult<InfiniteData<PagedList<Cat>, unknown>>) {
  const { pending, isRunning, run } = useSingleFlight();
  const latest = useLatest(query);
  const loadMore = useCallback(async (): Promise<PageOutcome> => {
    const q = latest.current;
    if (!q.hasNextPage || q.isFetchingNextPage || isRunning()) return 'skipped';
    let outcome: PageOutcome = 'failed';
    await run(true, async () => {
      // Never cancels a running refresh of the list: the call then joins it.
      const result = await q.fetchNextPage({ cancelRefetch: false });
      outcome = result.isError ? 'failed' : 'loaded';
    });
    return outcome;
  }, [latest, isRunning, run]);
  return { loadMore, loadingMore: pending !== null || query.isFetchingNextPage };
}

export function useCatalogue(options: CatalogueOptions) {
  const { activeSection, settings } = options;
  const client = useQueryClient();
  const token = useSessionToken();
  const loggedIn = hasToken(token);
  const inCatalogue = isCatalogueSection(activeSection);
  const latestOptions = useLatest(options);
  const tr = (key: TextKey) => translate(latestOptions.current.settings.language, key);

  const [shopOpen, setShopOpen] = useState(false);
  const [backpackSearch, setBackpackSearch] = useState('');
  const [marketSearch, setMarketSearch] = useState('');
  const ownSearch = backpackSearch.trim();
  const marketTrimmed = marketSearch.trim();

  // Page state: lost with the page.
  const [pager] = useState(createCatPager);
  const [marketPager] = useState(createCatPager);
  const taskStatusSeen = useRef(new Map<string, string>());
  const desktopWhenReady = useRef(new Set<string>());
  const [chosenHere, setChosenHere] = useState(0);

  const defaultCats = useQuery({ ...defaultCatsQuery(), enabled: inCatalogue });
  const credits = useQuery({ ...creditsQuery(token), enabled: loggedIn && (inCatalogue || shopOpen) });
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
  const tasks = useQuery({
    ...myCatTasksQuery(token),
    enabled: loggedIn && inCatalogue,
    refetchInterval: (query) => taskPollInterval(query.state.data),
    // The window is only hidden when closed: a hidden page must still see its tasks finish.
    refetchIntervalInBackground: true,
  });

  const defaultList = defaultCats.data?.data;
  const ownLoaded = useMemo(() => loadedCats(myCats.data), [myCats.data]);
  const marketLoaded = useMemo(() => loadedCats(marketCats.data), [marketCats.data]);
  const latest = useMemo(() => latestTaskByCat(tasks.data?.data), [tasks.data]);
  const anyTaskRunning = anyLatestTaskRunning(latest);
  const latestOwn = useLatest({ ownLoaded, defaultList, token });

  // Finished tasks: every write of this token's task list is walked, the page's own too, so a
  // task accepted by an order is first seen "pending" even if it finishes before the next poll.
  useEffect(() => {
    if (!token) return;
    return client.getQueryCache().subscribe((event) => {
      if (event.type !== 'updated' || event.action.type !== 'success') return;
      const key = event.query.queryKey;
      const own = myCatTasksKey(token);
      if (key.length !== own.length || key[0] !== own[0] || key[1] !== own[1]) return;
      const list = event.action.data as PagedList<CatTask> | undefined;
      if (!list || !Array.isArray(list.data)) return;
      if (!noteTaskStatuses(list.data, taskStatusSeen.current)) return;
      void refresh(client, refreshPlans.afterTaskFinished(token));
    });
  }, [client, token]);

  // The backpack follows a running task's cat every 8 s.
  const backpackRefresh = loggedIn && anyTaskRunning && activeSection === 'backpack';
  useEffect(() => {
    if (!backpackRefresh) return;
    const timer = setInterval(() => void refresh(client, refreshPlans.afterMyCatsChange(token)), BACKPACK_REFRESH_MS);
    return () => clearInterval(timer);
  }, [backpackRefresh, client, token]);

  const renameCatMutation = useMutation({
    mutationFn: ({ catId, name }: RenameVariables) =>
      CatsService.updateCat({ catId, requestBody: { name: name.trim() } }),
    onSuccess: async (_cat, { catId }) => {
      showSuccessToast(tr('catNameSaved'));
      latestOptions.current.onCatRenamed?.(catId);
      await refresh(client, refreshPlans.afterMyCatsChange(token));
    },
    onError: (error) => showApiError(showErrorToast, error),
  });

  const purchaseCatMutation = useMutation({
    mutationFn: (catId: string) => CatsService.purchaseMarketCat({ catId }),
    onSuccess: async (_answer, catId) => {
      showSuccessToast(tr('purchaseSuccess'));
      latestOptions.current.onCatPurchased?.(catId);
      await refresh(client, refreshPlans.afterPurchase(token));
    },
    onError: (error) => showApiError(showErrorToast, error),
  });

  const setDesktopCatMutation = useMutation({
    mutationFn: async (cat: Cat) => {
      const patch = desktopPatchFor(cat, latestOwn.current.defaultList);
      await latestOptions.current.updateSettings(patch);
      setChosenHere((n) => n + 1);
      // The desktop has changed already when this fails: its toast, no success toast.
      if (hasToken(latestOwn.current.token) && !cat.is_public) await CatsService.setMainCat({ catId: cat.id });
    },
    onSuccess: async () => {
      showSuccessToast(tr('mainCatSaved'));
      if (hasToken(token)) await refresh(client, refreshPlans.afterMyCatsChange(token));
    },
    onError: (error) => showApiError(showErrorToast, error),
  });

  const animateCatMutation = useMutation({
    mutationFn: ({ cat, action, cuteStyle }: AnimateVariables) =>
      CatsService.animateCat({
        catId: cat.id,
        requestBody: action === 'cute' ? { action, cute_style: cuteStyle || 'cute' } : { action },
      }),
    onSuccess: async (answer, { cat, putOnDesktop }) => {
      if (putOnDesktop) desktopWhenReady.current.add(cat.id);
      showSuccessToast(tr('animateStarted'));
      const task = orderedTask(answer);
      if (task) {
        client.setQueryData<PagedList<CatTask>>(myCatTasksKey(token), (cached) => withTaskAtHead(cached, task));
      }
      await refresh(client, refreshPlans.afterAnimateOrder(token));
    },
    onError: (error) => {
      if (error instanceof ApiError && error.status === 402) {
        showErrorToast(tr('creditsInsufficient'));
        setShopOpen(true);
      } else {
        showApiError(showErrorToast, error);
      }
    },
  });

  // Put on the desktop when ready: after every update of the page.
  const startDesktop = useLatest(setDesktopCatMutation.mutate);
  useEffect(() => {
    for (const cat of readyForDesktop(ownLoaded, desktopWhenReady.current)) {
      desktopWhenReady.current.delete(cat.id);
      startDesktop.current(cat);
    }
  });

  // Desktop-cat sync: on a new own-cats answer or a desktop cat chosen here, never on a settings
  // change alone, so an older list never undoes a picture the cat window has just stored.
  const latestSettings = useLatest(settings);
  useEffect(() => {
    const patch = desktopSyncPatch(latestOwn.current.ownLoaded, latestSettings.current);
    if (patch) latestOptions.current.updateSettings(patch).catch(() => undefined);
  }, [myCats.data, chosenHere, latestOwn, latestSettings, latestOptions]);

  const backpackMore = useLoadMore(myCats);
  const marketMore = useLoadMore(marketCats);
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
  const backpack = listOf(myCats, ownLoaded, backpackMore, backpackSearch, setBackpackSearch, backpackCats);
  const market = listOf(marketCats, marketLoaded, marketMore, marketSearch, setMarketSearch, marketShown);

  const summary: CreditsSummary | undefined = credits.data;
  return {
    token,
    loggedIn,
    backpack,
    market,
    defaultCats: defaultList ?? [],
    credits: summary,
    /** The GIF cost shown and checked by the desktop-animation and unlock dialogs. */
    gifCost: gifCost(summary),
    balance: knownBalance(summary),
    balanceKnown: knownBalance(summary) !== null,
    tasks: tasks.data?.data ?? ([] as CatTask[]),
    latestTaskByCat: latest,
    anyTaskRunning,
    renameCatMutation,
    purchaseCatMutation,
    setDesktopCatMutation,
    animateCatMutation,
    shopOpen,
    openShop: useCallback(() => setShopOpen(true), []),
    closeShop: useCallback(() => setShopOpen(false), []),
  };
}

export type Catalogue = ReturnType<typeof useCatalogue>;
