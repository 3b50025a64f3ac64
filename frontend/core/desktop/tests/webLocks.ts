// A stand-in for the engine's lock registry, shared by every page loaded in
// one test (as one origin's registry is shared by its web views).

export function installWebLocks(): { uninstall: () => void; held: () => number } {
  const tails = new Map<string, Promise<unknown>>();
  let held = 0;
  const locks = {
    request<T>(name: string, callback: (lock: unknown) => Promise<T>): Promise<T> {
      const prior = tails.get(name) ?? Promise.resolve();
      const run = prior.then(async () => {
        held++;
        try {
          return await callback({ name, mode: 'exclusive' });
        } finally {
          held--;
        }
      });
      tails.set(name, run.catch(() => {}));
      return run;
    },
  };
  Object.defineProperty(navigator, 'locks', { configurable: true, value: locks });
  return {
    uninstall: () => {
      delete (navigator as unknown as { locks?: unknown }).locks;
    },
    held: () => held,
  };
}
