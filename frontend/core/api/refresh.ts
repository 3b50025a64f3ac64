// The refreshes the pages run after their changes: invalidations of query key prefixes, in turn
// or together, that never cancel a running fetch and never lose a next page on its way.

import { hashKey, type QueryClient, type QueryKey } from '@tanstack/react-query';
import {
  creditsKey,
  creditsLedgerKey,
  currentUserKey,
  marketCatsKey,
  myCatTasksKey,
  myCatsKey,
  usersKey,
  type SessionToken,
} from './queries';

/** The next pages on their way, by the hash of their list's key. */
const nextPages = new Map<string, Promise<unknown>>();

/** Loads the next page of the list under `queryKey`; a refresh of that list waits for it. */
export function loadNextPage<T>(queryKey: QueryKey, load: () => Promise<T>): Promise<T> {
  const hash = hashKey(queryKey);
  const loading = load();
  nextPages.set(hash, loading);
  const forget = () => {
    if (nextPages.get(hash) === loading) nextPages.delete(hash);
  };
  loading.then(forget, forget);
  return loading;
}

/**
 * A refresh: invalidation of each key prefix, either one after the other, each awaited (its
 * queries in use loaded again) before the next starts, or all started together.
 */
export interface RefreshPlan {
  order: 'inTurn' | 'together';
  keys: readonly QueryKey[];
}

/**
 * One key's refresh. It never cancels a running fetch of the same queries (the library's default
 * does): a long list's refresh runs to its end and a refresh asked for meanwhile joins it; one
 * asked for while a next page loads waits for that page, then runs, so the page is not lost.
 */
async function refreshKey(client: QueryClient, queryKey: QueryKey): Promise<void> {
  const loadingMore = client
    .getQueryCache()
    .findAll({ queryKey })
    .flatMap((query) => {
      const loading = nextPages.get(query.queryHash);
      return loading ? [loading.catch(() => undefined)] : [];
    });
  if (loadingMore.length > 0) await Promise.all(loadingMore);
  await client.invalidateQueries({ queryKey }, { cancelRefetch: false });
}

export async function refresh(client: QueryClient, plan: RefreshPlan): Promise<void> {
  if (plan.order === 'inTurn') {
    for (const queryKey of plan.keys) await refreshKey(client, queryKey);
    return;
  }
  await Promise.all(plan.keys.map((queryKey) => refreshKey(client, queryKey)));
}

const inTurn = (...keys: QueryKey[]): RefreshPlan => ({ order: 'inTurn', keys });
const together = (...keys: QueryKey[]): RefreshPlan => ({ order: 'together', keys });

/** The refreshes the pages run after their changes. */
export const refreshPlans = {
  /** A log-in: every user, loaded again. */
  afterLogin: () => inTurn(currentUserKey()),
  /** The display name saved: the user read again (account card, sidebar, the field). */
  afterProfileChange: () => inTurn(currentUserKey()),
  /** The cat page's cute order: credits and tasks marked stale, nobody waits. */
  afterCuteOrder: (token: SessionToken) => together(creditsKey(token), myCatTasksKey(token)),
  /** A catalogue animation order. */
  afterAnimateOrder: (token: SessionToken) =>
    inTurn(myCatTasksKey(token), creditsKey(token), creditsLedgerKey(token), currentUserKey()),
  /** A new cat created. */
  afterCreateCat: (token: SessionToken) =>
    inTurn(myCatsKey(token), myCatTasksKey(token), creditsKey(token), creditsLedgerKey(token), currentUserKey()),
  /** A generation task seen finishing. */
  afterTaskFinished: (token: SessionToken) =>
    together(myCatsKey(token), creditsKey(token), creditsLedgerKey(token), currentUserKey()),
  /** A rename, or a cat put on the desktop. */
  afterMyCatsChange: (token: SessionToken) => inTurn(myCatsKey(token)),
  /**
   * A cat's animations changed where these lists did not see it (the cat window's unlock), or an
   * order found the animation there already: the lists that show cats are read again.
   */
  afterCatAnimationsChanged: (token: SessionToken) => together(myCatsKey(token), marketCatsKey(token)),
  /** A market cat bought. */
  afterPurchase: (token: SessionToken) => inTurn(myCatsKey(token), marketCatsKey(token)),
  /** A payment in the credits shop (the page's own onPaid refreshes credits and ledger after). */
  afterPayment: (token: SessionToken) => inTurn(creditsKey(token), creditsLedgerKey(token), currentUserKey()),
  /** A shop payment as the pages that opened the shop see it. */
  afterShopPaid: (token: SessionToken) => inTurn(creditsKey(token), creditsLedgerKey(token)),
  /** A change of the user list in the console. */
  afterUsersChange: () => inTurn(usersKey()),
} satisfies Record<string, (...args: never[]) => RefreshPlan>;
