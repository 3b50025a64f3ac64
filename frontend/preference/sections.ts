// The seven sections of the preference window, in sidebar order.

import type { IconName } from '@/kit';
import type { TextKey } from '@/core/i18n';

export type SectionId = 'profile' | 'backpack' | 'market' | 'credits' | 'cat' | 'general' | 'about';

export interface SectionEntry {
  id: SectionId;
  labelKey: TextKey;
  titleKey: TextKey;
  subtitleKey?: TextKey;
}

export const sections: readonly SectionEntry[] = [
  { id: 'profile', labelKey: 'profile', titleKey: 'profile' },
  { id: 'backpack', labelKey: 'backpack', titleKey: 'backpackTitle', subtitleKey: 'backpackHint' },
  { id: 'market', labelKey: 'market', titleKey: 'marketTitle', subtitleKey: 'marketHint' },
  { id: 'credits', labelKey: 'creditsLedgerTab', titleKey: 'creditsLedgerTitle', subtitleKey: 'creditsLedgerHint' },
  { id: 'cat', labelKey: 'cat', titleKey: 'cat' },
  { id: 'general', labelKey: 'general', titleKey: 'general' },
  { id: 'about', labelKey: 'about', titleKey: 'aboutTitle' },
];

export const sectionIcons: Readonly<Record<SectionId, IconName>> = {
  profile: 'icon-camera',
  backpack: 'icon-shopping',
  market: 'icon-design',
  credits: 'icon-miles',
  cat: 'icon-critterpedia',
  general: 'icon-design',
  about: 'icon-chat',
};

export const defaultSection: SectionId = 'profile';
