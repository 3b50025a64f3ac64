// The session is one bearer token in page-local storage; both windows share the one value.
export const ACCESS_TOKEN_KEY = 'access_token';

type TokenListener = () => void;
const listeners = new Set<TokenListener>();

function storage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined; // storage refused (private mode, sandboxed frame)
  }
}

/** The stored token, or null when the key is absent. */
export function readStoredToken(): string | null {
  return storage()?.getItem(ACCESS_TOKEN_KEY) ?? null;
}

/** True when the key is present, whatever its text. */
export function hasStoredToken(): boolean {
  return readStoredToken() !== null;
}

/**
 * The token of a log-in answer (its `access_token`). A 2xx without a usable token is no log-in:
 * it throws, so the caller stores nothing and shows the generic error text.
 */
export function tokenOfLoginAnswer(answer: unknown): string {
  const token = typeof answer === 'object' && answer !== null ? (answer as { access_token?: unknown }).access_token : undefined;
  if (typeof token !== 'string' || token === '') throw new Error('log-in answer without an access token');
  return token;
}

/** Stores a non-empty token, or removes the key; then tells this window's listeners in order. */
export function setAccessToken(token?: string | null): void {
  const store = storage();
  if (token) store?.setItem(ACCESS_TOKEN_KEY, token);
  else store?.removeItem(ACCESS_TOKEN_KEY);
  // Copy first: a listener may unsubscribe while we walk the set.
  for (const listener of [...listeners]) listener();
}

/** Registers a listener; the answer removes it again. */
export function subscribeAccessToken(listener: TokenListener): () => void {
  // Wrap so that the same callback subscribed twice is two registrations.
  const entry: TokenListener = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}
