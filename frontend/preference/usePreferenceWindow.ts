// Sets the preference window up: its body class, the light colours, the tray, the title and the
// document's language; and follows what the cat window finds of the settings file.
// Runs again on a language change, so the title follows the language.

import { useEffect } from 'react';
import { translate } from '@/core/i18n';
import { useDocumentLanguage } from '@/core/i18n/useDocumentLanguage';
import { followSettingsStorage, initTray } from '@/core/desktop';
import { setWindowBody } from '@/core/routes/windowClass';

export function usePreferenceWindow(language: string): void {
  useDocumentLanguage(language);
  useEffect(() => {
    let stop: (() => void) | undefined;
    let alive = true;
    void followSettingsStorage().then((unlisten) => {
      if (alive) stop = unlisten;
      else unlisten();
    });
    return () => {
      alive = false;
      stop?.();
    };
  }, []);
  useEffect(() => {
    const root = document.documentElement.classList;
    const unmark = setWindowBody('preference');
    // This window is always drawn light, whatever theme the rest of the app keeps.
    const hadDark = root.contains('dark');
    root.remove('dark');
    root.add('light');
    // Not waited for; a failure was logged where it happened and a later call tries again.
    initTray().catch(() => {});
    document.title = translate(language, 'prefTitle');
    return () => {
      unmark();
      root.remove('light');
      if (hadDark) root.add('dark');
    };
  }, [language]);
}
