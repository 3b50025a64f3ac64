// The preference window: a sidebar of seven sections and a main area with the feedback banner
// and the chosen section. The page holds what several sections share.

import { useCallback, useRef, useState } from 'react';
import { Cursor, Loading } from '@/kit';
import { bindTranslate } from '@/core/i18n';
import { useAccountSession } from '@/core/session';
import { showErrorToast } from '@/core/toast';
import { usePetSettings } from '@/core/desktop';
import { PrefSection } from './frame';
import { defaultSection, sections, type SectionId } from './sections';
import { Sidebar } from './Sidebar';
import { useAppInfo } from './useAppInfo';
import { useAutostart } from './useAutostart';
import { usePreferenceWindow } from './usePreferenceWindow';
import { useFirstShown } from './useFirstShown';
import { AboutSection, UpdateDialog, useCopyInfo, useReleaseCheck } from './about';
import { FeedbackDialog, useFeedbackTriggers } from './feedback';
import { ProfilePanel } from './profile/ProfilePanel';
import { CreditsLedger, useCatalogue, CreditsShopDialog, BackpackSection, MarketSection, CatDialogs, useCatDialogs } from '@/catalogue';
import { creditsQuery, refresh, refreshPlans } from '@/core/api';
import { useQuery, useQueryClient } from '@tanstack/react-query';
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
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  // The catalogue's lists, tasks, orders and the page's own credits shop.
  const catDialogs = useCatDialogs();
  const catalogue = useCatalogue({
    activeSection,
    settings,
    updateSettings,
    onCatRenamed: catDialogs.onCatRenamed,
    onCatPurchased: catDialogs.onCatPurchased,
  });
  const queryClient = useQueryClient();
  const { infoCopied, copyInfo } = useCopyInfo(language);
  const { availableRelease, checkForRelease, closeRelease } = useReleaseCheck();
  const openFeedback = useCallback(() => setFeedbackOpen(true), []);
  useFeedbackTriggers(openFeedback);

  usePreferenceWindow(language);
  const appInfo = useAppInfo();
  const languageRef = useRef(language);
  languageRef.current = language;
  const { autostartEnabled, requestAutostart } = useAutostart(() =>
    showErrorToast(bindTranslate(languageRef.current)('apiErrUnknown')),
  );

  const selectSection = useCallback(
    (id: SectionId) => {
      setActiveSection(id);
      checkForRelease();
    },
    [checkForRelease],
  );

  // Until the window is first shown nothing is drawn; the credits its first view shows are
  // fetched meanwhile, as they were when the view was drawn hidden.
  const shown = useFirstShown();
  useQuery({ ...creditsQuery(token), enabled: !shown && signedInUser !== undefined });
  if (!shown) return null;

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
      content = <ProfilePanel lang={language} />;
      break;
    case 'backpack':
      content = (
        <BackpackSection
          lang={language}
          catalogue={catalogue}
          dialogs={catDialogs}
          desktopCatId={settings.desktopCatId}
          // Straight to the profile, without the release check of a sidebar choice.
          onLoginRequired={() => setActiveSection('profile')}
        />
      );
      break;
    case 'market':
      content = <MarketSection lang={language} catalogue={catalogue} dialogs={catDialogs} desktopCatId={settings.desktopCatId} />;
      break;
    case 'credits':
      content = <CreditsLedger lang={language} />;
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
      content = <AboutSection lang={language} appInfo={appInfo} infoCopied={infoCopied} onCopy={() => void copyInfo(appInfo)} />;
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
      <CatDialogs lang={language} token={token} catalogue={catalogue} dialogs={catDialogs} />
      <UpdateDialog release={availableRelease} lang={language} onClose={closeRelease} />
      <CreditsShopDialog
        open={catalogue.shopOpen}
        lang={language}
        token={token}
        onClose={catalogue.closeShop}
        onPaid={() => void refresh(queryClient, refreshPlans.afterShopPaid(token))}
      />
      <FeedbackDialog open={feedbackOpen} lang={language} onClose={() => setFeedbackOpen(false)} />
    </Cursor>
  );
}
