// Cat pictures and cute styles shared by the cat page and the preference window.

import type { Cat } from '@/core/api/types';
import { defaultCatGifUrl, localCatGif } from './defaults';

export { defaultCatGifUrl, localCatGif };

export const builtInCatIds: readonly string[] = [
  '00000000-0000-0000-0000-000000000001',
  '00000000-0000-0000-0000-000000000002',
];

export function isBuiltInCat(catId: string | null | undefined): boolean {
  return typeof catId === 'string' && builtInCatIds.includes(catId);
}

type CatPicture = Pick<Cat, 'id' | 'is_public' | 'gif_url'>;

export function defaultCatGifFor(
  catId: string | null | undefined,
  defaultCats: readonly CatPicture[] | null | undefined,
): string {
  if (catId && defaultCats && defaultCats.length > 0) {
    const gif = defaultCats.find((cat) => cat.id === catId)?.gif_url;
    if (gif) return gif;
  }
  return defaultCatGifUrl;
}

export function walkGifForCat(
  cat: CatPicture,
  defaultCats: readonly CatPicture[] | null | undefined,
): string | undefined {
  if (cat.gif_url) return cat.gif_url;
  if (cat.is_public) return defaultCatGifFor(cat.id, defaultCats);
  return undefined;
}

export type CuteStyle = 'cute' | 'cool' | 'shy' | 'lazy' | 'playful';
export type CuteStyleLabelKey =
  | 'cuteStyleCute'
  | 'cuteStyleCool'
  | 'cuteStyleShy'
  | 'cuteStyleLazy'
  | 'cuteStylePlayful';

export const cuteStyles: readonly { value: CuteStyle; labelKey: CuteStyleLabelKey }[] = [
  { value: 'cute', labelKey: 'cuteStyleCute' },
  { value: 'cool', labelKey: 'cuteStyleCool' },
  { value: 'shy', labelKey: 'cuteStyleShy' },
  { value: 'lazy', labelKey: 'cuteStyleLazy' },
  { value: 'playful', labelKey: 'cuteStylePlayful' },
];

/** The five styles as choice options; the lookup decides the language. */
export function cuteStyleOptions(
  _language: string,
  lookup: (key: CuteStyleLabelKey) => string,
): { label: string; value: CuteStyle }[] {
  return cuteStyles.map((style) => ({ label: lookup(style.labelKey), value: style.value }));
}
