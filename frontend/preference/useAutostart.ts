// Launch at login: read when the page mounts and after every change, never polled.

import { useCallback, useEffect, useRef, useState } from 'react';
import { disableAutostart as disable, enableAutostart as enable, isAutostartEnabled as isEnabled } from '@/shell';

export interface AutostartHook {
  autostartEnabled: boolean;
  /** Asks for the state; calls `onRefused` when the state read back is not the one asked for. */
  requestAutostart(requested: boolean): Promise<void>;
}

export function useAutostart(onRefused: () => void): AutostartHook {
  const [autostartEnabled, setAutostartEnabled] = useState(false);
  const shown = useRef(false);
  shown.current = autostartEnabled;
  const requested = useRef(false);
  const refused = useRef(onRefused);
  refused.current = onRefused;

  useEffect(() => {
    let alive = true;
    isEnabled().then(
      (on) => {
        // A click's own read is newer than this one.
        if (alive && !requested.current) setAutostartEnabled(on === true);
      },
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);

  const requestAutostart = useCallback(async (want: boolean) => {
    requested.current = true;
    const before = shown.current;
    let changed = true;
    try {
      await (want ? enable() : disable());
    } catch {
      changed = false;
    }
    let state: boolean;
    try {
      state = (await isEnabled()) === true;
    } catch {
      // Unread: a change that went through is taken as done; a failed one left what was shown.
      state = changed ? want : before;
    }
    setAutostartEnabled(state);
    if (state !== want) refused.current();
  }, []);

  return { autostartEnabled, requestAutostart };
}
