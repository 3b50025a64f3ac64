// The lock held around each settings update's read, merge, write and
// broadcast, shared by both windows. Each window's own queue is serial
// already; this keeps the two windows' updates from interleaving, so an
// update made in one window never overwrites a change just stored by the
// other.
//
// The default uses the Web Locks API: both web views are pages of one origin
// in one web context, and WebKitGTK 2.50 keeps one lock registry for them (a
// lock held in one view is seen as held from the other, measured with two
// views of one context on purrbox://localhost). Should an engine not
// coordinate it across the views, install another lock with
// `setPetSettingsLock` (for instance one kept by the shell).

export type PetSettingsLock = <T>(work: () => Promise<T>) => Promise<T>;

export const petSettingsLockName = 'purrbox-pet-settings';

/** No lock at all: the update simply runs. */
export const noPetSettingsLock: PetSettingsLock = (work) => work();

interface LockManagerLike {
  request<T>(name: string, callback: () => Promise<T>): Promise<T>;
}

export function webLocksPetSettingsLock(): PetSettingsLock | undefined {
  const locks = (globalThis.navigator as { locks?: LockManagerLike } | undefined)?.locks;
  if (!locks || typeof locks.request !== 'function') return undefined;
  return (work) => locks.request(petSettingsLockName, work);
}

let current: PetSettingsLock | undefined;

export function getPetSettingsLock(): PetSettingsLock {
  if (!current) current = webLocksPetSettingsLock() ?? noPetSettingsLock;
  return current;
}

export function setPetSettingsLock(lock: PetSettingsLock): void {
  current = lock;
}
