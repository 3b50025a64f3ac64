// The preset choices of a new cat. The key is what the server gets; the labels are shown.

import type { RadioOption } from '@/kit';

export interface TraitOption {
  key: string;
  zh: string;
  en: string;
}

export const breedOptions: readonly TraitOption[] = [
  { key: 'domestic_shorthair', zh: '中华田园', en: 'Domestic shorthair' },
  { key: 'british_shorthair', zh: '英国短毛', en: 'British Shorthair' },
  { key: 'american_shorthair', zh: '美国短毛', en: 'American Shorthair' },
  { key: 'ragdoll', zh: '布偶', en: 'Ragdoll' },
  { key: 'siamese', zh: '暹罗', en: 'Siamese' },
  { key: 'persian', zh: '波斯', en: 'Persian' },
  { key: 'maine_coon', zh: '缅因', en: 'Maine Coon' },
  { key: 'scottish_fold', zh: '苏格兰折耳', en: 'Scottish Fold' },
  { key: 'bengal', zh: '孟加拉', en: 'Bengal' },
  { key: 'russian_blue', zh: '俄罗斯蓝猫', en: 'Russian Blue' },
];

export const artStyleOptions: readonly TraitOption[] = [
  { key: 'anime', zh: '动漫', en: 'Anime' },
  { key: 'scifi', zh: '科幻', en: 'Sci-fi' },
  { key: 'realistic', zh: '写实', en: 'Realistic' },
  { key: 'watercolor', zh: '水彩', en: 'Watercolor' },
  { key: 'ink', zh: '水墨', en: 'Ink wash' },
];

export const faceOptions: readonly TraitOption[] = [
  { key: 'round', zh: '圆润可爱', en: 'Round & cute' },
  { key: 'sharp', zh: '精致棱角', en: 'Sharp features' },
  { key: 'big_eyes', zh: '大眼睛', en: 'Big eyes' },
  { key: 'sleepy', zh: '眯眯眼', en: 'Sleepy eyes' },
  { key: 'smiley', zh: '微笑脸', en: 'Smiley' },
];

export const bodyOptions: readonly TraitOption[] = [
  { key: 'tiny', zh: '小巧玲珑', en: 'Tiny' },
  { key: 'slim', zh: '纤细轻盈', en: 'Slim' },
  { key: 'fluffy', zh: '圆滚蓬松', en: 'Fluffy round' },
  { key: 'sturdy', zh: '结实健壮', en: 'Sturdy' },
];

export const furColorOptions: readonly TraitOption[] = [
  { key: 'orange', zh: '橘色', en: 'Orange' },
  { key: 'white', zh: '纯白', en: 'White' },
  { key: 'black', zh: '黑色', en: 'Black' },
  { key: 'gray', zh: '灰色', en: 'Gray' },
  { key: 'calico', zh: '三花', en: 'Calico' },
  { key: 'tabby', zh: '虎斑', en: 'Tabby' },
  { key: 'cream', zh: '奶油色', en: 'Cream' },
];

export const furLengthOptions: readonly TraitOption[] = [
  { key: 'short', zh: '短毛', en: 'Short' },
  { key: 'medium', zh: '中长毛', en: 'Medium' },
  { key: 'long', zh: '长毛', en: 'Long' },
];

export const furTextureOptions: readonly TraitOption[] = [
  { key: 'straight', zh: '直毛', en: 'Straight' },
  { key: 'wavy', zh: '微卷', en: 'Wavy' },
  { key: 'curly', zh: '卷毛', en: 'Curly' },
  { key: 'fluffy', zh: '蓬松柔软', en: 'Fluffy soft' },
];

/** Radio options of a table: the key as value, the label in the language (English for exactly "en"). */
export function traitOptionsFor(options: readonly TraitOption[], lang: string): RadioOption[] {
  return options.map((o) => ({ value: o.key, label: lang === 'en' ? o.en : o.zh }));
}

/** What is sent for a trait: a typed text wins over the preset once it is not blank. */
export function traitValue(preset: string, custom: string): string {
  const typed = custom.trim();
  return typed === '' ? preset : typed;
}
