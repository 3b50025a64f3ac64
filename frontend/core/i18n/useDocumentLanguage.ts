// The document's language, so that screen readers read each page in its own voice.

import { useEffect } from 'react';
import { toLanguage } from './index';

/** Marks the document as written in `language` (a settings language) while the caller shows. */
export function useDocumentLanguage(language: string | null | undefined): void {
  // The settings language is also the document's language tag.
  const lang = toLanguage(language);
  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);
}
