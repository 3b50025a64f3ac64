// The document's language, so that screen readers read each page in its own voice.

import { useEffect } from 'react';
import type { Language } from './index';

/** The language tag of a settings language: "en" for exactly "en", "zh-CN" for every other value. */
export function documentLanguage(language: string | null | undefined): Language {
  return language === 'en' ? 'en' : 'zh-CN';
}

/** Marks the document as written in `language` (a settings language) while the caller shows. */
export function useDocumentLanguage(language: string | null | undefined): void {
  const lang = documentLanguage(language);
  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);
}
