// The release check run whenever a section is chosen. The about section's work fills this in.

import { useCallback, type Dispatch, type MutableRefObject, type SetStateAction } from 'react';
import type { AppRelease } from '@/core/api/types';
import type { AppInfo } from '../useAppInfo';

export interface ReleaseCheckState {
  appInfo: AppInfo;
  language: string;
  setAvailableRelease: Dispatch<SetStateAction<AppRelease | null>>;
  /** Time in ms of the last check, kept across renders. */
  lastReleaseCheckAt: MutableRefObject<number>;
  /** The version whose update dialog was opened last. */
  lastShownVersion: MutableRefObject<string | null>;
}

/** Gives the function `selectSection` runs after each switch. */
export function useReleaseCheck(_state: ReleaseCheckState): () => void {
  return useCallback(() => {}, []);
}
