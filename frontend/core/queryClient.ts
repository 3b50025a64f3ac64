import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';
import { ApiError } from '@/core/api';
import { setAccessToken } from '@/core/session/token';

/** The full page load that ends a session; a seam so unit tests can watch it. */
export const pageLocation = {
  assign(path: string): void {
    window.location.assign(path);
  },
};

/** 403 codes that refuse one action to a valid session: shown as their text, the session stays. */
export const actionRefusalCodes: readonly string[] = [
  'NOT_YOUR_CAT',
  'INSUFFICIENT_PRIVILEGES',
  'SUPERUSER_CANNOT_DELETE_SELF',
];

/** True when the answer says the token itself is refused: a 401, or a 403 that is no action refusal. */
export function endsSession(error: unknown): boolean {
  if (!(error instanceof ApiError)) return false;
  if (error.status === 401) return true;
  if (error.status !== 403) return false;
  const detail = (error.body as { detail?: unknown } | null | undefined)?.detail;
  const code = detail && typeof detail === 'object' ? (detail as { error?: unknown }).error : undefined;
  return !(typeof code === 'string' && actionRefusalCodes.includes(code));
}

/**
 * Error hook of both caches: a refused token (401 or 403 on a query after its retries, or on a
 * mutation at once) ends the session and loads the login page in this window. Anything else
 * (other statuses, a 403 that refuses only the action, transport failures, cancellations, page
 * errors) is the page's business.
 */
export function handleUnauthorized(error: unknown): void {
  if (!endsSession(error)) return;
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
