// The query keys are the tuples the pages agreed on, each paired with its request.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import { CatsService, CreditsService, TasksService, UsersService } from '@/core/api';
import {
  creditsKey,
  creditsLedgerKey,
  creditsLedgerQuery,
  creditsQuery,
  currentUserKey,
  currentUserQuery,
  defaultCatsKey,
  defaultCatsQuery,
  desktopCatPollKey,
  desktopCatPollQuery,
  mainCatKey,
  mainCatQuery,
  marketCatsKey,
  marketCatsQuery,
  myCatTasksKey,
  myCatTasksQuery,
  myCatsKey,
  myCatsQuery,
  nextCatPage,
  usersKey,
  usersQuery,
} from '@/core/api/queries';

afterEach(() => vi.restoreAllMocks());

describe('query keys', () => {
  it.each([
    ['the current user', currentUserKey('tok'), ['currentUser', 'tok']],
    ['every current user', currentUserKey(), ['currentUser']],
    ['the current user of nobody', currentUserKey(null), ['currentUser', null]],
    ['the user list', usersKey(), ['users']],
    ['the cat page main cat', mainCatKey('tok'), ['mainCat', 'tok']],
    ['the credits summary', creditsKey('tok'), ['credits', 'tok']],
    ['the desktop cat poll', desktopCatPollKey('tok', 'cat-1', 'cute'), ['desktopCatPoll', 'tok', 'cat-1', 'cute']],
    ['every desktop cat poll', desktopCatPollKey(), ['desktopCatPoll']],
    ['the default cats', defaultCatsKey(), ['defaultCats']],
    ['own cats of a search', myCatsKey('tok', 'tom'), ['myCats', 'tok', 'tom']],
    ['own cats of every search', myCatsKey('tok'), ['myCats', 'tok']],
    ['market cats of a search', marketCatsKey('tok', ''), ['marketCats', 'tok', '']],
    ['market cats of every search', marketCatsKey('tok'), ['marketCats', 'tok']],
    ['the generation tasks', myCatTasksKey('tok'), ['myCatTasks', 'tok']],
    ['the credit ledger', creditsLedgerKey('tok'), ['creditsLedger', 'tok']],
  ])('%s', (_name, key, tuple) => {
    expect(key).toEqual(tuple);
  });

  it.each([
    ['currentUser', currentUserQuery('tok'), ['currentUser', 'tok']],
    ['users', usersQuery(), ['users']],
    ['mainCat', mainCatQuery('tok'), ['mainCat', 'tok']],
    ['credits', creditsQuery('tok'), ['credits', 'tok']],
    ['desktopCatPoll', desktopCatPollQuery('tok', 'cat-1', 'cute'), ['desktopCatPoll', 'tok', 'cat-1', 'cute']],
    ['defaultCats', defaultCatsQuery(), ['defaultCats']],
    ['myCats', myCatsQuery('tok', 'tom'), ['myCats', 'tok', 'tom']],
    ['marketCats', marketCatsQuery('tok', 'tom'), ['marketCats', 'tok', 'tom']],
    ['myCatTasks', myCatTasksQuery('tok'), ['myCatTasks', 'tok']],
    ['creditsLedger', creditsLedgerQuery('tok'), ['creditsLedger', 'tok']],
  ])('the %s query runs under its key', (_name, options, tuple) => {
    expect(options.queryKey).toEqual(tuple);
  });
});

describe('query requests', () => {
  const page = { data: [], count: 0 };
  it.each([
    ['the current user', () => currentUserQuery('tok'), UsersService, 'readUserMe', []],
    ['the first 100 users', () => usersQuery(), UsersService, 'readUsers', [{ skip: 0, limit: 100 }]],
    ['the main cat', () => mainCatQuery('tok'), CatsService, 'getMyMainCat', []],
    ['the credits', () => creditsQuery('tok'), CreditsService, 'getMyCredits', []],
    ['the desktop cat', () => desktopCatPollQuery('tok', 'cat-1', 'cute'), CatsService, 'getCatById', [{ catId: 'cat-1' }]],
    ['the default cats', () => defaultCatsQuery(), CatsService, 'listDefaultCats', []],
    ['20 tasks of every cat', () => myCatTasksQuery('tok'), TasksService, 'listMyTasks', [{ limit: 20 }]],
    ['50 ledger entries', () => creditsLedgerQuery('tok'), CreditsService, 'listMyLedger', [{ skip: 0, limit: 50 }]],
    ['a first page of own cats', () => myCatsQuery('tok', 'tom'), CatsService, 'listMyCats', [{ skip: 0, limit: 8, name: 'tom' }]],
    ['market cats without a search', () => marketCatsQuery('tok', ''), CatsService, 'listMarketCats', [{ skip: 0, limit: 8 }]],
  ] as const)('asks for %s', async (_name, make, service, method, args) => {
    const spy = vi.spyOn(service as unknown as Record<string, () => unknown>, method).mockResolvedValue(page as never);
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const options = make();
    if ('initialPageParam' in options) await client.fetchInfiniteQuery(options as never);
    else await client.fetchQuery(options as never);
    expect(spy.mock.calls).toEqual([args]);
  });

  it('account queries wait for a token; the two cat page reads that must not repeat are not retried', () => {
    expect(creditsQuery(null).enabled).toBe(false);
    expect(creditsQuery('').enabled).toBe(false);
    expect(creditsQuery('tok').enabled).toBe(true);
    expect(mainCatQuery('tok').retry).toBe(false);
    expect(desktopCatPollQuery('tok', 'cat-1', 'cute').retry).toBe(false);
    expect(desktopCatPollQuery('tok', 'cat-1', null).enabled).toBe(false);
  });

  it.each([
    ['a full page of a longer list', [[8, 20]], 8],
    ['the last page by count', [[8, 12], [4, 12]], undefined],
    ['an empty page', [[8, 20], [0, 20]], undefined],
    ['a page with no count', [[8, undefined]], 8],
  ] as const)('next page after %s', (_name, pages, next) => {
    const list = pages.map(([n, count]) => ({ data: Array.from({ length: n }, () => ({}) as never), count: count as number }));
    expect(nextCatPage(list)).toBe(next);
  });
});
