// The pet settings record itself: its type, its defaults and the rules that make any stored
// value a valid record. Pure: no shell, no module state.

import { defaultCatGifUrl } from './defaults';
import { toLanguage, type Language } from '@/core/i18n';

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

/** The shell's own minimum side of the cat window (logical pixels). */
export const minimumPetWindowSide = 160;

/** Side of the square cat window in logical pixels. */
export function petWindowSide(scale: unknown): number {
  return Math.max(minimumPetWindowSide, roundHalfUp((320 * clampScale(scale)) / 100));
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

/** The value's own fields when it is a plain object, else none. */
export function ownFields(value: unknown): Record<string, unknown> {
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
