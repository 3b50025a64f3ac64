// Small hooks the catalogue's concerns share.

import { useRef, useSyncExternalStore } from 'react';
import { readStoredToken, subscribeAccessToken } from '@/core/session';

export const isCatalogueSection = (section: string) => section === 'backpack' || section === 'market';

export function useSessionToken(): string | null {
  return useSyncExternalStore(subscribeAccessToken, readStoredToken, () => null);
}

/** Always holds the latest value, for callbacks that outlive a render. */
export function useLatest<T>(value: T) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
