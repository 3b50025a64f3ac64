// The preference window: a sidebar of seven sections and a main area with the feedback banner
// and the chosen section. The page holds what several sections share.

import { useCallback, useRef, useState } from 'react';
import { Cursor, Loading } from '@/kit';
import { bindTranslate } from '@/core/i18n';
import { useAccountSession } from '@/core/session';
import { showErrorToast } from '@/core/toast';
import type { AppRelease } from '@/core/api/types';
import { usePetSettings } from '@/pet/usePetSettings';
import { PrefSection } from './frame';
import { defaultSection, sections, type SectionId } from './sections';
import { Sidebar } from './Sidebar';
import { useAppInfo } from './useAppInfo';
import { useAutostart } from './useAutostart';
import { usePreferenceWindow } from './usePreferenceWindow';
import { useReleaseCheck } from './about/useReleaseCheck';
import { CatSettings } from './settings/CatSettings';
import { GeneralSettings } from './settings/GeneralSettings';
import styles from './preference.module.css';

export function PreferencePage() {
  const { settings, ready, updateSettings } = usePetSettings();
  const { user, token } = useAccountSession();
  const language = settings.language;
  const t = bindTranslate(language);
  const signedInUser = token && user ? user : undefined;

  const [activeSection, setActiveSection] = useState<SectionId>(defaultSection);
  const [infoCopied, setInfoCopied] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const [availableRelease, setAvailableRelease] = useState<AppRelease | null>(null);
  const lastReleaseCheckAt = useRef(0);
  const lastShownVersion = useRef<string | null>(null);

  usePreferenceWindow(language);
  const appInfo = useAppInfo();
  const languageRef = useRef(language);
  languageRef.current = language;
  const { autostartEnabled, requestAutostart } = useAutostart(() =>
    showErrorToast(bindTranslate(languageRef.current)('apiErrUnknown')),
  );

  const checkForRelease = useReleaseCheck({
    appInfo,
    language,
    setAvailableRelease,
    lastReleaseCheckAt,
    lastShownVersion,
  });
  const selectSection = useCallback(
    (id: SectionId) => {
      setActiveSection(id);
      checkForRelease();
    },
    [checkForRelease],
  );

  // Shared with the sections and dialogs as they are wired in.
  void [infoCopied, setInfoCopied, feedbackOpen, availableRelease];

  if (!ready) {
    return (
      <div className={styles.loading} data-testid="preference-loading">
        <Loading />
      </div>
    );
  }

  const section = sections.find((s) => s.id === activeSection) ?? sections[0];

  let content = null;
  switch (activeSection) {
    case 'profile':
      break;
    case 'backpack':
      break;
    case 'market':
      break;
    case 'credits':
      break;
    case 'cat':
      content = <CatSettings settings={settings} updateSettings={updateSettings} />;
      break;
    case 'general':
      content = (
        <GeneralSettings
          settings={settings}
          updateSettings={updateSettings}
          autostartEnabled={autostartEnabled}
          onAutostartChange={(on) => void requestAutostart(on)}
        />
      );
      break;
    case 'about':
      break;
  }

  return (
    <Cursor>
      <div className={styles.page} data-testid="preference-page">
        <Sidebar language={language} user={signedInUser} activeSection={activeSection} onSelect={selectSection} />
        <main className={styles.main}>
          <button type="button" className={styles.banner} onClick={() => setFeedbackOpen(true)}>
            <span className={styles.bannerText}>{t('feedbackBanner')}</span>
            <span className={styles.bannerCta}>{t('feedbackBannerCta')}</span>
          </button>
          <PrefSection title={t(section.titleKey)} subtitle={section.subtitleKey && t(section.subtitleKey)}>
            {content}
          </PrefSection>
        </main>
      </div>
      {/* The page's dialogs float here. */}
    </Cursor>
  );
}
