// The release check of every sidebar click, and the release whose update dialog is open.

import { useCallback, useRef, useState } from 'react';
import { SupportService, readRelease, type AppRelease } from '@/core/api';
import { isInShell } from '@/shell';
import { compiledVersion, releaseCheckIntervalMs, releaseVersion } from './release';

export interface ReleaseCheck {
  availableRelease: AppRelease | null;
  checkForRelease(): void;
  closeRelease(): void;
}

export function useReleaseCheck(): ReleaseCheck {
  const [availableRelease, setAvailableRelease] = useState<AppRelease | null>(null);
  const lastReleaseCheckAt = useRef(0);
  const lastShownVersion = useRef<string | null>(null);

  const checkForRelease = useCallback(() => {
    if (!isInShell() || compiledVersion === '') return;
    const now = Date.now();
    if (now - lastReleaseCheckAt.current < releaseCheckIntervalMs) return;
    // Before asking: a failed check counts too.
    lastReleaseCheckAt.current = now;
    SupportService.getAppVersion().then(
      (answer) => {
        const release = readRelease(answer);
        const version = releaseVersion(release);
        if (release === null || version === '' || version === compiledVersion || version === lastShownVersion.current) return;
        lastShownVersion.current = version;
        setAvailableRelease(release);
      },
      () => {
        // No release published, offline, refused: never shown.
      },
    );
  }, []);

  const closeRelease = useCallback(() => setAvailableRelease(null), []);
  return { availableRelease, checkForRelease, closeRelease };
}
