// The pet settings record of this window: the current record and its listeners, the shell's
// store, the serial update queue and the broadcast to the other window.

import { emit, isInShell, listen, loadStore, type Store, type UnlistenFn } from '@/shell';
import { getPetSettingsLock } from './settingsLock';
import { setLanguageSource } from '@/core/i18n';
import {
  defaultPetSettings,
  normalizePetSettings,
  ownFields,
  type PetSettings,
  type PetSettingsListener,
  type PetSettingsPatch,
} from './petSettingsRecord';
import { getSettingsStorageProblem, setStorageProblem, settingsStorageEvent } from './settingsStorage';

export const petSettingsStorePath = 'pet-settings.json';
export const petSettingsKey = 'settings';
export const petSettingsChangedEvent = 'pet-settings-changed';

// ---- module state (one per page) --------------------------------------------

let current: PetSettings = { ...defaultPetSettings };
const subscribers = new Set<PetSettingsListener>();
let petSettingsStore: Promise<Store> | undefined;
let queueTail: Promise<unknown> = Promise.resolve();

export function getPetSettings(): PetSettings {
  return current;
}

function describeFailure(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Translated texts outside React (server error toasts) follow this record.
setLanguageSource(() => current.language);

export function subscribePetSettings(listener: PetSettingsListener): () => void {
  subscribers.add(listener);
  listener(current);
  return () => {
    subscribers.delete(listener);
  };
}

/** A listener's fault is its own: reported, while the others and the update go on. */
function callListener(listener: PetSettingsListener, settings: PetSettings): void {
  try {
    listener(settings);
  } catch (error) {
    if (typeof reportError === 'function') reportError(error);
    else console.error(error);
  }
}

export function publishPetSettings(settings: PetSettings): void {
  current = settings;
  for (const listener of [...subscribers]) callListener(listener, settings);
}

// The open request goes out on first use; its result (a failure too) is kept
// for the life of the page.
function openStore(): Promise<Store> {
  if (!petSettingsStore) {
    petSettingsStore = loadStore(petSettingsStorePath);
    petSettingsStore.catch(() => {});
  }
  return petSettingsStore;
}

async function readStoredValue(): Promise<unknown> {
  return (await openStore()).get(petSettingsKey);
}

async function writeStoredValue(settings: PetSettings): Promise<void> {
  const store = await openStore();
  await store.set(petSettingsKey, settings);
  await store.save();
}

export async function loadPetSettings(): Promise<PetSettings> {
  if (!isInShell()) {
    publishPetSettings(current);
    return current;
  }
  let loaded: PetSettings;
  try {
    loaded = normalizePetSettings(await readStoredValue());
  } catch (error) {
    loaded = { ...defaultPetSettings };
    setStorageProblem({ failed: 'read', detail: describeFailure(error) });
  }
  publishPetSettings(loaded);
  return loaded;
}

export async function readStoredPetSettings(): Promise<PetSettings> {
  if (!isInShell()) return current;
  try {
    const stored = await readStoredValue();
    if (!stored) return current;
    return normalizePetSettings({ ...current, ...ownFields(stored) });
  } catch {
    return current;
  }
}

async function applyUpdate(patch: PetSettingsPatch): Promise<PetSettings> {
  const base = await readStoredPetSettings();
  const next = normalizePetSettings({ ...base, ...ownFields(patch) });
  publishPetSettings(next);
  if (isInShell()) {
    let storageChanged = false;
    try {
      await writeStoredValue(next);
      storageChanged = setStorageProblem(null);
    } catch (error) {
      // The record lives on in memory and the next update stores it again; until then the
      // settings window says that it was not kept (an unread file stays the first thing to say).
      if (getSettingsStorageProblem()?.failed !== 'read')
        storageChanged = setStorageProblem({ failed: 'save', detail: describeFailure(error) });
    }
    // Broadcast under the lock as well, so that the windows hear the records
    // in the order in which they were stored.
    try {
      await emit(petSettingsChangedEvent, next);
    } catch {
      // Nobody else hears of it; their next read of the store catches up.
    }
    if (storageChanged) {
      try {
        await emit(settingsStorageEvent, getSettingsStorageProblem());
      } catch {
        // The other window learns it at its own next save.
      }
    }
  }
  return next;
}

export function updatePetSettings(patch: PetSettingsPatch): Promise<PetSettings> {
  const lock = getPetSettingsLock();
  const run = queueTail.then(() => lock(() => applyUpdate(patch)));
  queueTail = run.catch(() => {});
  return run;
}

export async function onPetSettingsChanged(
  callback: PetSettingsListener,
): Promise<() => void> {
  if (!isInShell()) return () => {};
  let stop: UnlistenFn | undefined;
  try {
    stop = await listen(petSettingsChangedEvent, (event) => {
      const settings = normalizePetSettings(event?.payload);
      publishPetSettings(settings);
      callback(settings);
    });
  } catch {
    return () => {};
  }
  return () => {
    stop?.().catch(() => {});
  };
}
