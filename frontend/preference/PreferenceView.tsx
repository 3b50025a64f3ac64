// What the preference window draws: a sidebar of seven sections and a main area with the feedback
// banner and the chosen section, with the page's dialogs. Loaded once the window is first shown.

import { Cursor, Loading } from '@/kit';
import { useT } from '@/core/i18n/useLanguage';
import { refresh, refreshPlans } from '@/core/api';
import { useQueryClient } from '@tanstack/react-query';
import { CreditsLedger, CreditsShopDialog, BackpackSection, MarketSection, CatDialogs } from '@/catalogue';
import { PrefSection, SettingsStorageNotice } from './frame';
import { sections } from './sections';
import { Sidebar } from './Sidebar';
import { AboutSection, UpdateDialog } from './about';
import { FeedbackDialog } from './feedback';
import { ProfilePanel } from './profile/ProfilePanel';
import { CatSettings } from './settings/CatSettings';
import { GeneralSettings } from './settings/GeneralSettings';
import type { PreferencePageState } from './usePreferencePage';
import styles from './preference.module.css';

export function PreferenceView({ page }: { page: PreferencePageState }) {
  const { settings, updateSettings, token, signedInUser, activeSection, catalogue, catDialogs } = page;
  const t = useT();
  const queryClient = useQueryClient();

  if (!page.ready) {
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
      content = <ProfilePanel />;
      break;
    case 'backpack':
      content = (
        <BackpackSection
          catalogue={catalogue}
          dialogs={catDialogs}
          desktopCatId={settings.desktopCatId}
          // Straight to the profile, without the release check of a sidebar choice.
          onLoginRequired={() => page.setActiveSection('profile')}
        />
      );
      break;
    case 'market':
      content = <MarketSection catalogue={catalogue} dialogs={catDialogs} desktopCatId={settings.desktopCatId} />;
      break;
    case 'credits':
      content = <CreditsLedger />;
      break;
    case 'cat':
      content = <CatSettings settings={settings} updateSettings={updateSettings} shown={page.settingRequest} />;
      break;
    case 'general':
      content = (
        <GeneralSettings
          settings={settings}
          updateSettings={updateSettings}
          autostartEnabled={page.autostartEnabled}
          onAutostartChange={(on) => void page.requestAutostart(on)}
        />
      );
      break;
    case 'about':
      content = (
        <AboutSection
          appInfo={page.appInfo}
          infoCopied={page.infoCopied}
          onCopy={() => void page.copyInfo(page.appInfo)}
        />
      );
      break;
  }

  return (
    <Cursor>
      <div className={styles.page} data-testid="preference-page">
        <Sidebar user={signedInUser} activeSection={activeSection} onSelect={page.selectSection} />
        <main className={styles.main}>
          <button type="button" className={styles.banner} onClick={() => page.setFeedbackOpen(true)}>
            <span className={styles.bannerText}>{t('feedbackBanner')}</span>
            <span className={styles.bannerCta}>{t('feedbackBannerCta')}</span>
          </button>
          <SettingsStorageNotice />
          <PrefSection
            title={t(section.titleKey)}
            subtitle={section.subtitleKey && t(section.subtitleKey)}
            fill={activeSection === 'backpack' || activeSection === 'market'}
          >
            {content}
          </PrefSection>
        </main>
      </div>
      {/* The page's dialogs float here. */}
      <CatDialogs token={token} catalogue={catalogue} dialogs={catDialogs} />
      <UpdateDialog release={page.availableRelease} onClose={page.closeRelease} />
      <CreditsShopDialog
        open={catalogue.shopOpen}
        token={token}
        onClose={catalogue.closeShop}
        onPaid={() => void refresh(queryClient, refreshPlans.afterShopPaid(token))}
      />
      <FeedbackDialog open={page.feedbackOpen} onClose={() => page.setFeedbackOpen(false)} />
    </Cursor>
  );
}
