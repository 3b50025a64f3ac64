import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';
import { ApiError } from '@/core/api';
import { setAccessToken } from '@/core/session/token';

/** The full page load that ends a session; a seam so unit tests can watch it. */
export const pageLocation = {
  assign(path: string): void {
    window.location.assign(path);
  },
};

/**
 * Error hook of both caches: a refused token (401 or 403 on a query after its retries, or on a
 * mutation at once) ends the session and loads the login page in this window. Anything else
 * (other statuses, transport failures, cancellations, page errors) is the page's business.
 */
export function handleUnauthorized(error: unknown): void {
  if (!(error instanceof ApiError)) return;
  if (error.status !== 401 && error.status !== 403) return;
  setAccessToken(null);
  pageLocation.assign('/login');
}

export function createAppQueryClient(): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({ onError: handleUnauthorized }),
    mutationCache: new MutationCache({ onError: handleUnauthorized }),
  });
}

/** This window's server-state cache. */
export const queryClient: QueryClient = createAppQueryClient();
