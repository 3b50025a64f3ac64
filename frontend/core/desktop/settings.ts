// The pet settings record of this window: defaults, normalisation, the serial
// update queue, publication to this window's listeners, the shell's store and
// the broadcast to the other window.

import { emit, isInShell, listen, loadStore, type Store, type UnlistenFn } from '@/shell';
import { getPetSettingsLock } from './settingsLock';
import { defaultCatGifUrl } from './defaults';
import { setLanguageSource, shortText, toLanguage, type Language } from '@/core/i18n';

export interface PetPosition {
  x: number;
  y: number;
}

export interface PetSettings {
  visible: boolean;
  passThrough: boolean;
  alwaysOnTop: boolean;
  scale: number;
  opacity: number;
  hideOnHover: boolean;
  hideOnHoverDelay: number;
  keepInScreen: boolean;
  position: PetPosition | null;
  autoAcceptPetRequests: boolean;
  taskbarVisible: boolean;
  trayVisible: boolean;
  language: Language;
  desktopCatId: string;
  desktopCatGifUrl: string;
  desktopCatSleepGifUrl: string;
  desktopCatCuteGifUrl: string;
  /** Fields the record does not know (the legacy `desktopPublicCatId` among them) ride along. */
  [extra: string]: unknown;
}

export type PetSettingsPatch = Partial<PetSettings>;
export type PetSettingsListener = (settings: PetSettings) => void;

export const firstBuiltInCatId = '00000000-0000-0000-0000-000000000001';

export const defaultPetSettings: Readonly<PetSettings> = Object.freeze({
  visible: true,
  passThrough: false,
  alwaysOnTop: true,
  scale: 100,
  opacity: 100,
  hideOnHover: false,
  hideOnHoverDelay: 0,
  keepInScreen: true,
  position: null,
  autoAcceptPetRequests: false,
  taskbarVisible: false,
  trayVisible: true,
  language: 'zh-CN',
  desktopCatId: firstBuiltInCatId,
  desktopCatGifUrl: defaultCatGifUrl,
  desktopCatSleepGifUrl: '',
  desktopCatCuteGifUrl: '',
});

export const petSettingsStorePath = 'pet-settings.json';
export const petSettingsKey = 'settings';
export const petSettingsChangedEvent = 'pet-settings-changed';
/** What a window found of the settings file, when that changed: its problem, or null once a save worked. */
export const settingsStorageEvent = 'purrbox-settings-storage';

// ---- pure rules ------------------------------------------------------------

/** Numeric conversion that never throws (a symbol gives NaN). */
function toNumber(value: unknown): number {
  try {
    return Number(value);
  } catch {
    return Number.NaN;
  }
}

/** Nearest integer, halves going up. */
function roundHalfUp(n: number): number {
  return Math.round(n);
}

function clampPercent(value: unknown, min: number, max: number, fallback: number): number {
  const n = toNumber(value);
  // A value with no numeric reading keeps the record valid with the default.
  if (Number.isNaN(n)) return fallback;
  return Math.min(max, Math.max(min, roundHalfUp(n)));
}

export function clampScale(value: unknown): number {
  return clampPercent(value, 1, 500, defaultPetSettings.scale);
}

export function clampOpacity(value: unknown): number {
  return clampPercent(value, 10, 100, defaultPetSettings.opacity);
}

function normalizeHoverDelay(value: unknown): number {
  if (value === undefined || value === null) return 0;
  const n = toNumber(value);
  // Infinity cannot be stored as JSON and NaN is no delay: both count as 0.
  if (!Number.isFinite(n)) return 0;
  return Math.max(0, n);
}

/** Side of the square cat window in logical pixels. */
export function petWindowSide(scale: unknown): number {
  return Math.max(160, roundHalfUp((320 * clampScale(scale)) / 100));
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

function ownFields(value: unknown): Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  return value as Record<string, unknown>;
}

export function normalizePetSettings(input?: unknown): PetSettings {
  // Spread, not Object.assign: a stored "__proto__" member stays a plain field.
  const merged: Record<string, unknown> = { ...defaultPetSettings, ...ownFields(input) };
  return {
    ...merged,
    visible: merged.visible as boolean,
    passThrough: merged.passThrough as boolean,
    alwaysOnTop: merged.alwaysOnTop as boolean,
    scale: clampScale(merged.scale),
    opacity: clampOpacity(merged.opacity),
    hideOnHover: merged.hideOnHover as boolean,
    hideOnHoverDelay: normalizeHoverDelay(merged.hideOnHoverDelay),
    keepInScreen: merged.keepInScreen as boolean,
    position: merged.position === undefined ? null : (merged.position as PetPosition | null),
    autoAcceptPetRequests: Boolean(merged.autoAcceptPetRequests),
    taskbarVisible: Boolean(merged.taskbarVisible),
    trayVisible: merged.trayVisible !== false,
    language: toLanguage(merged.language),
    desktopCatId: isNonEmptyText(merged.desktopCatId)
      ? merged.desktopCatId
      : isNonEmptyText(merged.desktopPublicCatId)
        ? merged.desktopPublicCatId
        : firstBuiltInCatId,
    desktopCatGifUrl: isNonEmptyText(merged.desktopCatGifUrl)
      ? merged.desktopCatGifUrl
      : defaultCatGifUrl,
    desktopCatSleepGifUrl:
      typeof merged.desktopCatSleepGifUrl === 'string' ? merged.desktopCatSleepGifUrl : '',
    desktopCatCuteGifUrl:
      typeof merged.desktopCatCuteGifUrl === 'string' ? merged.desktopCatCuteGifUrl : '',
  };
}

// ---- module state (one per page) --------------------------------------------

let current: PetSettings = { ...defaultPetSettings };
const subscribers = new Set<PetSettingsListener>();
let petSettingsStore: Promise<Store> | undefined;
let queueTail: Promise<unknown> = Promise.resolve();

export function getPetSettings(): PetSettings {
  return current;
}

// ---- whether the record reaches its file -------------------------------------

/**
 * The settings file could not be read (the defaults are in use and nothing is saved) or a
 * change could not be saved; `detail` is the shell's text. None once a save succeeds.
 */
export interface SettingsStorageProblem {
  failed: 'read' | 'save';
  detail: string;
}

let storageProblem: SettingsStorageProblem | null = null;
const storageListeners = new Set<() => void>();

export function getSettingsStorageProblem(): SettingsStorageProblem | null {
  return storageProblem;
}

/** For useSyncExternalStore: the listener is called whenever the problem changes. */
export function subscribeSettingsStorage(listener: () => void): () => void {
  storageListeners.add(listener);
  return () => {
    storageListeners.delete(listener);
  };
}

/** True when the problem changed. */
function setStorageProblem(next: SettingsStorageProblem | null): boolean {
  if (next?.failed === storageProblem?.failed && next?.detail === storageProblem?.detail) return false;
  storageProblem = next;
  for (const listener of [...storageListeners]) listener();
  return true;
}

/**
 * Only the program's two windows may emit at all (the shell grants its events to them alone), but
 * the detail is another window's text: it is held cut, as it is drawn, whatever its size.
 */
function readStorageProblem(value: unknown): SettingsStorageProblem | null | undefined {
  if (value === null) return null;
  if (typeof value !== 'object') return undefined;
  const { failed, detail } = value as Record<string, unknown>;
  if ((failed !== 'read' && failed !== 'save') || typeof detail !== 'string') return undefined;
  return { failed, detail: shortText(detail) };
}

/**
 * Follows what the other window finds of the settings file, so that a change made there (the
 * tray, the cat menu) that was not kept is said here too, and a save that worked there ends it.
 * An unread file here stays what this window says over the other's failed saves.
 */
export async function followSettingsStorage(): Promise<() => void> {
  if (!isInShell()) return () => {};
  let stop: UnlistenFn | undefined;
  try {
    stop = await listen(settingsStorageEvent, (event) => {
      const problem = readStorageProblem(event?.payload);
      if (problem === undefined) return;
      if (problem === null) {
        if (storageProblem?.failed === 'save') setStorageProblem(null);
      } else if (problem.failed === 'read' || storageProblem?.failed !== 'read') {
        setStorageProblem(problem);
      }
    });
  } catch {
    return () => {};
  }
  return () => {
    stop?.().catch(() => {});
  };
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
      if (storageProblem?.failed !== 'read')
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
        await emit(settingsStorageEvent, storageProblem);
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
