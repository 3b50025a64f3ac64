import { useCallback, useRef, useState } from 'react';

export interface SingleFlight<Tag> {
  /** The tag of the action under way, or null. Drawn state: it lags one render behind `run`. */
  pending: Tag | null;
  /** True from the synchronous start of `run` until its task has settled, before any redraw. */
  isRunning: () => boolean;
  /**
   * Runs `task` unless another one of this flight is under way, in which case nothing happens
   * at all. The check is synchronous, so a double click or Enter twice in the same frame sends
   * one request, not two.
   */
  run: (tag: Tag, task: () => Promise<unknown>) => Promise<void>;
}

/** One action at a time for a form or a dialog (logins, saves, payments). */
export function useSingleFlight<Tag = true>(): SingleFlight<Tag> {
  const running = useRef(false);
  const [pending, setPending] = useState<Tag | null>(null);
  const isRunning = useCallback(() => running.current, []);
  const run = useCallback(async (tag: Tag, task: () => Promise<unknown>) => {
    if (running.current) return;
    running.current = true;
    setPending(() => tag);
    try {
      await task();
    } finally {
      running.current = false;
      setPending(null);
    }
  }, []);
  return { pending, isRunning, run };
}
