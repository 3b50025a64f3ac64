import { useCallback, useRef } from 'react';

/**
 * Runs `task` unless its last run is still going: a double click or a key repeat before the
 * pending state is drawn sends one request. Returns whether it started.
 */
export function useSingleFlight<A extends unknown[]>(task: (...args: A) => Promise<unknown>) {
  const running = useRef(false);
  const latest = useRef(task);
  latest.current = task;
  const run = useCallback((...args: A) => {
    if (running.current) return false;
    running.current = true;
    void latest.current(...args).finally(() => {
      running.current = false;
    });
    return true;
  }, []);
  return { run, running };
}
