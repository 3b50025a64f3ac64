// Every server-state query of the app, key and request together: the only spelling of each key.
// The console's paged user reader is in userList.ts, the refreshes after changes in refresh.ts.
// useQuery(creditsQuery(token)), queryClient.setQueryData(myCatTasksKey(token), …) and
// invalidation by prefix (creditsKey(token), currentUserKey()) all go through the factories here.
//
// Keys are the flat tuples the pages agreed on; account-dependent keys carry the session token
// second. A factory called with fewer arguments gives the prefix that invalidation matches:
// myCatsKey(token) covers every search of that token, currentUserKey() every token.
//
// Through the query client, and so ending the session on 401/403 (handleUnauthorized):
//   every query below, and the mutations of the session, the catalogue orders, the profile's
//   name and password changes, and the console's account and user pages.
// Direct calls, which handle every error themselves and never end the session:
//   the cute unlock order of the cat page, the preference window's login panel (its login, its
//   user read and the account application), the release check, feedback, and the "/admin" guard.

import {
  infiniteQueryOptions,
  queryOptions,
  experimental_streamedQuery as streamedQuery,
  type QueryKey,
} from '@tanstack/react-query';
import { CatsService, CreditsService, TasksService, UsersService } from './services';
import { readCatPage, readCreditsAnswer, readCurrentUser, readLedgerPage, readTaskList } from './records';
import type { Cat, PagedList } from './types';
import { readAllUsers } from './userList';

/** The session token as the session hook reads it: none when logged out. */
export type SessionToken = string | null;

/** Logged in, as every account query's `enabled` reads it: a non-empty token. */
export function hasToken(token: SessionToken | undefined): token is string {
  return typeof token === 'string' && token !== '';
}

// ---- keys ----------------------------------------------------------------------------------

export function currentUserKey(): readonly ['currentUser'];
export function currentUserKey(token: SessionToken): readonly ['currentUser', SessionToken];
export function currentUserKey(...rest: [SessionToken?]) {
  return ['currentUser', ...rest] as const;
}

export const usersKey = () => ['users'] as const;
export const defaultCatsKey = () => ['defaultCats'] as const;

export const mainCatKey = (token: SessionToken) => ['mainCat', token] as const;
export const creditsKey = (token: SessionToken) => ['credits', token] as const;
export const myCatTasksKey = (token: SessionToken) => ['myCatTasks', token] as const;
export const creditsLedgerKey = (token: SessionToken) => ['creditsLedger', token] as const;

export function desktopCatPollKey(): readonly ['desktopCatPoll'];
export function desktopCatPollKey(
  token: SessionToken,
  catId: string,
  pendingAction: string | null,
): readonly ['desktopCatPoll', SessionToken, string, string | null];
export function desktopCatPollKey(...rest: [SessionToken?, string?, (string | null)?]) {
  return ['desktopCatPoll', ...rest] as const;
}

export function myCatsKey(token: SessionToken): readonly ['myCats', SessionToken];
export function myCatsKey(token: SessionToken, search: string): readonly ['myCats', SessionToken, string];
export function myCatsKey(token: SessionToken, ...rest: [string?]) {
  return ['myCats', token, ...rest] as const;
}

export function marketCatsKey(token: SessionToken): readonly ['marketCats', SessionToken];
export function marketCatsKey(token: SessionToken, search: string): readonly ['marketCats', SessionToken, string];
export function marketCatsKey(token: SessionToken, ...rest: [string?]) {
  return ['marketCats', token, ...rest] as const;
}

// ---- queries -------------------------------------------------------------------------------
// `enabled` is the account condition only; a page narrows it (its section, an open dialog) by
// spreading: useQuery({ ...creditsQuery(token), enabled: hasToken(token) && open }).

export const currentUserQuery = (token: SessionToken) =>
  queryOptions({
    queryKey: currentUserKey(token),
    queryFn: async () => readCurrentUser(await UsersService.readUserMe()),
    enabled: hasToken(token),
  });

/** The console's user list: every account (streamed; a reload keeps the old list until it is done). */
export const usersQuery = () =>
  queryOptions({
    queryKey: usersKey(),
    queryFn: streamedQuery<unknown[], unknown[]>({
      streamFn: () => readAllUsers(),
      refetchMode: 'replace',
      reducer: (all, page) => [...all, ...page],
      initialValue: [],
    }),
  });

/** The public cats, for guests too. */
export const defaultCatsQuery = () =>
  queryOptions({ queryKey: defaultCatsKey(), queryFn: async () => readCatPage(await CatsService.listDefaultCats()) });

/** The cat page's main cat; not retried. */
export const mainCatQuery = (token: SessionToken) =>
  queryOptions({
    queryKey: mainCatKey(token),
    queryFn: () => CatsService.getMyMainCat(),
    enabled: hasToken(token),
    retry: false,
  });

export const creditsQuery = (token: SessionToken) =>
  queryOptions({
    queryKey: creditsKey(token),
    queryFn: async () => readCreditsAnswer(await CreditsService.getMyCredits()),
    enabled: hasToken(token),
  });

export const desktopCatPollInterval = 3000;

/** The desktop cat asked for again while an ordered animation is awaited; not retried. */
export const desktopCatPollQuery = (token: SessionToken, catId: string, pendingAction: string | null) =>
  queryOptions({
    queryKey: desktopCatPollKey(token, catId, pendingAction),
    queryFn: () => CatsService.getCatById({ catId }),
    enabled: hasToken(token) && pendingAction !== null && !!catId,
    refetchInterval: pendingAction !== null ? desktopCatPollInterval : false,
    // The order is paid for: keep asking while the window is hidden too.
    refetchIntervalInBackground: true,
    retry: false,
  });

export const myCatTasksLimit = 20;

export const myCatTasksQuery = (token: SessionToken) =>
  queryOptions({
    queryKey: myCatTasksKey(token),
    queryFn: async () => readTaskList(await TasksService.listMyTasks({ limit: myCatTasksLimit })),
    enabled: hasToken(token),
  });

export const creditsLedgerLimit = 50;

export const creditsLedgerQuery = (token: SessionToken) =>
  queryOptions({
    queryKey: creditsLedgerKey(token),
    queryFn: async () => {
      const page = readLedgerPage(await CreditsService.listMyLedger({ skip: 0, limit: creditsLedgerLimit }));
      // One page is drawn, however long the answer.
      return { ...page, data: page.data.slice(0, creditsLedgerLimit) };
    },
    enabled: hasToken(token),
  });

// ---- the two infinite cat lists ---------------------------------------------------------------

export const catPageSize = 8;

/** One page of a cat list: `skip` cats in, at most `limit` of them, `name` only when searching. */
export interface CatPageRequest {
  skip: number;
  limit: number;
  name?: string;
}

export type CatPageFetcher = (request: CatPageRequest) => Promise<PagedList<Cat>>;

function catPageRequest(skip: number, search: string): CatPageRequest {
  return search === '' ? { skip, limit: catPageSize } : { skip, limit: catPageSize, name: search };
}

/** The next page's `skip`: the cats loaded so far, until an empty page or the last `count`. */
export function nextCatPage(pages: readonly PagedList<Cat>[]): number | undefined {
  const last = pages.at(-1);
  if (!last || last.data.length === 0) return undefined;
  const loaded = pages.reduce((n, page) => n + page.data.length, 0);
  if (typeof last.count === 'number' && loaded >= last.count) return undefined;
  return loaded;
}

function catListOptions<K extends QueryKey>(queryKey: K, token: SessionToken, search: string, fetchPage: CatPageFetcher) {
  return infiniteQueryOptions({
    queryKey,
    queryFn: ({ pageParam }) => fetchPage(catPageRequest(pageParam, search)),
    initialPageParam: 0,
    getNextPageParam: (_last, pages) => nextCatPage(pages),
    enabled: hasToken(token),
  });
}

/** The user's own cats for a trimmed search; `fetchPage` lets the backpack shape oversized answers. */
export const myCatsQuery = (
  token: SessionToken,
  search: string,
  fetchPage: CatPageFetcher = async (request) => readCatPage(await CatsService.listMyCats(request)),
) => catListOptions(myCatsKey(token, search), token, search, fetchPage);

export const marketCatsQuery = (
  token: SessionToken,
  search: string,
  fetchPage: CatPageFetcher = async (request) => readCatPage(await CatsService.listMarketCats(request)),
) => catListOptions(marketCatsKey(token, search), token, search, fetchPage);
