// The language a screen draws its texts in, said once where a page starts: the two windows' pages
// give their settings record's, the root layout the language a console route declares. Everything
// below reads it with useLanguage or useT instead of taking it as a prop.

import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { bindTranslate, toLanguage, type Language, type TextKey } from './index';

const LanguageContext = createContext<Language>('zh-CN');

/** Gives `language` to everything below it: English for exactly "en", Chinese for every other value. */
export function LanguageProvider({ language, children }: { language: string | null | undefined; children?: ReactNode }) {
  return <LanguageContext.Provider value={toLanguage(language)}>{children}</LanguageContext.Provider>;
}

/** The language of the page this screen is on; "zh-CN" where no page says one. */
export function useLanguage(): Language {
  return useContext(LanguageContext);
}

/** The page's lookup (key → text), the same function until the language changes. */
export function useT(): (key: TextKey) => string {
  const language = useLanguage();
  return useMemo(() => bindTranslate(language), [language]);
}
