// Refreshes are invalidations by key prefix that never cancel a running fetch of the same list:
// a long list's refresh runs to its end, and a refresh asked for meanwhile joins it. A refresh
// asked for while a next page loads waits for that page, then runs, so the page is not lost.

import type { QueryClient, QueryKey } from '@tanstack/react-query';

export async function refreshQueries(client: QueryClient, queryKey: QueryKey): Promise<void> {
  const loadingMore = client
    .getQueryCache()
    .findAll({ queryKey })
    .filter((query) => query.state.fetchStatus === 'fetching' && query.state.fetchMeta?.fetchMore)
    .map((query) => query.promise?.catch(() => undefined));
  if (loadingMore.length > 0) await Promise.all(loadingMore);
  await client.invalidateQueries({ queryKey }, { cancelRefetch: false, throwOnError: false });
}

/** One after the other, each awaited. */
export async function refreshInTurn(client: QueryClient, keys: readonly QueryKey[]): Promise<void> {
  for (const key of keys) await refreshQueries(client, key);
}

/** Started together, not awaited by the caller's order. */
export function refreshTogether(client: QueryClient, keys: readonly QueryKey[]): Promise<void> {
  return Promise.all(keys.map((key) => refreshQueries(client, key))).then(() => undefined);
}
