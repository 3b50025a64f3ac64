// A list of pictures must not decode them all at once: the engine decodes each whole (64 MiB for
// 4096 × 4096), so a screenful of large pictures decoded together is a gigabyte. Jobs run a few at
// a time, in the order asked; one whose card has left the view is dropped before it starts.

export interface DecodeQueue {
  /** Runs `job` once fewer than the queue's limit run; rejects with an AbortError when aborted first. */
  run<T>(job: () => Promise<T>, signal?: AbortSignal): Promise<T>;
  /** Jobs running and waiting (for tests). */
  readonly size: { running: number; waiting: number };
}

export function abortError(): DOMException {
  return new DOMException('The picture is no longer wanted', 'AbortError');
}

export function createDecodeQueue(concurrency: number): DecodeQueue {
  let running = 0;
  const waiting: Array<() => void> = [];

  const next = () => {
    while (running < concurrency && waiting.length > 0) waiting.shift()!();
  };

  return {
    run<T>(job: () => Promise<T>, signal?: AbortSignal): Promise<T> {
      return new Promise<T>((resolve, reject) => {
        if (signal?.aborted) {
          reject(abortError());
          return;
        }
        const start = () => {
          signal?.removeEventListener('abort', drop);
          running += 1;
          let result: Promise<T>;
          try {
            result = job();
          } catch (error) {
            result = Promise.reject(error);
          }
          result.then(resolve, reject).finally(() => {
            running -= 1;
            next();
          });
        };
        const drop = () => {
          const at = waiting.indexOf(start);
          if (at >= 0) waiting.splice(at, 1);
          reject(abortError());
        };
        signal?.addEventListener('abort', drop, { once: true });
        waiting.push(start);
        next();
      });
    },
    get size() {
      return { running, waiting: waiting.length };
    },
  };
}
