// The catalogue's queries: key and request together, read by every caller.

import { infiniteQueryOptions, queryOptions } from '@tanstack/react-query';
import { CatsService, CreditsService, TasksService } from '@/core/api';
import { readCatPage, readTaskList, type CatPage } from './records';
import { CAT_PAGE_SIZE, heldKey, nextCatPageParam, type OwnCatsPager } from './paging';
import { TASK_LIST_LIMIT } from './tasks';

type Token = string | null;

/** `name` goes out only for a non-empty trimmed search. */
const pageRequest = (skip: number, search: string) => ({
  skip,
  limit: CAT_PAGE_SIZE,
  ...(search ? { name: search } : {}),
});

export const defaultCatsQuery = () =>
  queryOptions({
    queryKey: ['defaultCats'] as const,
    queryFn: async () => readCatPage(await CatsService.listDefaultCats()),
  });

export const creditsQuery = (token: Token) =>
  queryOptions({
    queryKey: ['credits', token] as const,
    queryFn: () => CreditsService.getMyCredits(),
  });

export const myCatTasksQuery = (token: Token) =>
  queryOptions({
    queryKey: ['myCatTasks', token] as const,
    queryFn: async () => readTaskList(await TasksService.listMyTasks({ limit: TASK_LIST_LIMIT })),
  });

/** The user's cats for a trimmed search; later pages may come from the pager's held answer. */
export const myCatsQuery = (token: Token, search: string, pager: OwnCatsPager) =>
  infiniteQueryOptions({
    queryKey: ['myCats', token, search] as const,
    queryFn: ({ pageParam }): Promise<CatPage> =>
      pager.page(heldKey(token, search), pageParam, async (skip) =>
        readCatPage(await CatsService.listMyCats(pageRequest(skip, search))),
      ),
    initialPageParam: 0,
    getNextPageParam: nextCatPageParam,
  });

export const marketCatsQuery = (token: Token, search: string) =>
  infiniteQueryOptions({
    queryKey: ['marketCats', token, search] as const,
    queryFn: async ({ pageParam }): Promise<CatPage> =>
      readCatPage(await CatsService.listMarketCats(pageRequest(pageParam, search))),
    initialPageParam: 0,
    getNextPageParam: nextCatPageParam,
  });

/** Prefix keys the refreshes use: every search of a token, every token of the current user. */
export const refreshKeys = {
  myCats: (token: Token) => ['myCats', token] as const,
  marketCats: (token: Token) => ['marketCats', token] as const,
  myCatTasks: (token: Token) => ['myCatTasks', token] as const,
  credits: (token: Token) => ['credits', token] as const,
  creditsLedger: (token: Token) => ['creditsLedger', token] as const,
  currentUser: () => ['currentUser'] as const,
};
