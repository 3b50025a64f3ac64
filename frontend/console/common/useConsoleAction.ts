import { useCallback, useRef } from 'react';
import { useMutation } from '@tanstack/react-query';
import { showApiError } from '@/core/api';
import { useSingleFlight } from '@/core/forms';
import { showErrorToast, showSuccessToast } from '@/core/toast';

export interface ConsoleActionOptions<V, R> {
  send: (variables: V) => Promise<R>;
  /** The success toast's text. */
  done: string;
  onSuccess?: (result: R, variables: V) => void;
  /** After success and failure alike (refreshes). */
  onSettled?: () => void;
}

/**
 * One server action of a console form: through the query client (a refused token ends the
 * session), one request at a time however often it is asked for, a success toast, and the
 * server's text on failure with everything else left as it was.
 */
export function useConsoleAction<V, R>({ send, done, onSuccess, onSettled }: ConsoleActionOptions<V, R>) {
  const mutation = useMutation({ mutationFn: send });
  const flight = useSingleFlight();
  const latest = useRef({ done, onSuccess, onSettled });
  latest.current = { done, onSuccess, onSettled };
  const { isRunning, run: runAlone } = flight;

  const run = useCallback(
    async (variables: V) => {
      if (isRunning()) return;
      await runAlone(true, async () => {
        try {
          const result = await mutation.mutateAsync(variables);
          showSuccessToast(latest.current.done);
          latest.current.onSuccess?.(result, variables);
        } catch (error) {
          showApiError(showErrorToast, error);
        }
      });
      latest.current.onSettled?.();
    },
    [mutation.mutateAsync, isRunning, runAlone],
  );

  return { run, pending: mutation.isPending };
}
