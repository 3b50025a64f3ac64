// The refresh plans run in the order they promise, and a refresh never loses a next page on its way.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import { marketCatsKey, myCatsKey } from '@/core/api/queries';
import { loadNextPage, refresh, refreshPlans } from '@/core/api/refresh';

afterEach(() => vi.restoreAllMocks());

describe('refresh plans', () => {
  /** Invalidations seen, with when each ended, against a client whose refetches take a moment. */
  function watchedClient() {
    const client = new QueryClient();
    const events: string[] = [];
    vi.spyOn(client, 'invalidateQueries').mockImplementation(async (filters) => {
      const name = JSON.stringify(filters?.queryKey);
      events.push(`start ${name}`);
      await new Promise((r) => setTimeout(r, 5));
      events.push(`end ${name}`);
    });
    return { client, events };
  }

  it('an animation order refreshes tasks, credits, ledger and every user, each awaited in turn', async () => {
    const { client, events } = watchedClient();
    await refresh(client, refreshPlans.afterAnimateOrder('tok'));
    expect(events).toEqual([
      'start ["myCatTasks","tok"]', 'end ["myCatTasks","tok"]',
      'start ["credits","tok"]', 'end ["credits","tok"]',
      'start ["creditsLedger","tok"]', 'end ["creditsLedger","tok"]',
      'start ["currentUser"]', 'end ["currentUser"]',
    ]);
  });

  it('a finished task starts its four refreshes together', async () => {
    const { client, events } = watchedClient();
    await refresh(client, refreshPlans.afterTaskFinished('tok'));
    expect(events.slice(0, 4)).toEqual([
      'start ["myCats","tok"]', 'start ["credits","tok"]', 'start ["creditsLedger","tok"]', 'start ["currentUser"]',
    ]);
  });

  it.each([
    ['a created cat', refreshPlans.afterCreateCat('t'), 'inTurn', [['myCats', 't'], ['myCatTasks', 't'], ['credits', 't'], ['creditsLedger', 't'], ['currentUser']]],
    ['a purchase', refreshPlans.afterPurchase('t'), 'inTurn', [['myCats', 't'], ['marketCats', 't']]],
    ['a payment', refreshPlans.afterPayment('t'), 'inTurn', [['credits', 't'], ['creditsLedger', 't'], ['currentUser']]],
    ['the cute order of the cat page', refreshPlans.afterCuteOrder('t'), 'together', [['credits', 't'], ['myCatTasks', 't']]],
    ['a log-in', refreshPlans.afterLogin(), 'inTurn', [['currentUser']]],
  ] as const)('after %s', (_name, plan, order, keys) => {
    expect(plan).toEqual({ order, keys });
  });

  it('a prefix refreshes every search of the token and nothing of another token', async () => {
    const client = new QueryClient();
    for (const key of [myCatsKey('a', ''), myCatsKey('a', 'tom'), myCatsKey('b', '')]) client.setQueryData(key, 1);
    await refresh(client, refreshPlans.afterMyCatsChange('a'));
    const stale = client.getQueryCache().getAll().map((q) => [q.queryKey, q.state.isInvalidated]);
    expect(stale).toEqual([
      [['myCats', 'a', ''], true],
      [['myCats', 'a', 'tom'], true],
      [['myCats', 'b', ''], false],
    ]);
  });
});

describe('a next page on its way', () => {
  it('a refresh of its list waits for it, then reads the list again; other lists do not wait', async () => {
    const client = new QueryClient();
    const events: string[] = [];
    vi.spyOn(client, 'invalidateQueries').mockImplementation(async (filters) => {
      events.push(`refresh ${JSON.stringify(filters?.queryKey)}`);
    });
    client.setQueryData(myCatsKey('a', ''), 1);
    client.setQueryData(marketCatsKey('a', ''), 1);
    let pageCame = () => {};
    const page = loadNextPage(myCatsKey('a', ''), async () => {
      await new Promise<void>((resolve) => (pageCame = resolve));
      events.push('next page');
    });
    const own = refresh(client, refreshPlans.afterMyCatsChange('a'));
    await refresh(client, { order: 'together', keys: [marketCatsKey('a')] });
    expect(events).toEqual(['refresh ["marketCats","a"]']);
    pageCame();
    await Promise.all([page, own]);
    expect(events).toEqual(['refresh ["marketCats","a"]', 'next page', 'refresh ["myCats","a"]']);
  });

  it('a failed next page does not hold a later refresh', async () => {
    const client = new QueryClient();
    const invalidate = vi.spyOn(client, 'invalidateQueries').mockResolvedValue(undefined);
    client.setQueryData(myCatsKey('b', ''), 1);
    await loadNextPage(myCatsKey('b', ''), () => Promise.reject(new Error('offline'))).catch(() => undefined);
    await refresh(client, refreshPlans.afterMyCatsChange('b'));
    expect(invalidate).toHaveBeenCalledTimes(1);
  });
});
