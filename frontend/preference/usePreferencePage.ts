// What the preference page holds from start-up, drawn or not: the window's set-up, the settings,
// the account, the chosen section, the catalogue's state, the release check and the feedback
// triggers. Its view (PreferenceView) draws from it once the window is first shown.

import { useCallback, useRef, useState } from 'react';
import { bindTranslate } from '@/core/i18n';
import { useAccountSession } from '@/core/session';
import { showErrorToast } from '@/core/toast';
import { usePetSettings } from '@/core/desktop';
import { useCatalogue, useCatDialogs } from '@/catalogue';
import { defaultSection, type SectionId } from './sections';
import { useAppInfo } from './useAppInfo';
import { useAutostart } from './useAutostart';
import { usePreferenceWindow } from './usePreferenceWindow';
import { useShownSetting } from './useShownSetting';
import { useCopyInfo, useReleaseCheck } from './about';
import { useFeedbackTriggers } from './feedback';

export function usePreferencePage() {
  const { settings, ready, updateSettings } = usePetSettings();
  const { user, token } = useAccountSession();
  const language = settings.language;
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

  // Asked for from outside (a second start with click-through on): its section, no release check.
  const { settingRequest, forgetSetting } = useShownSetting(setActiveSection);

  const selectSection = useCallback(
    (id: SectionId) => {
      setActiveSection(id);
      forgetSetting();
      checkForRelease();
    },
    [checkForRelease, forgetSetting],
  );

  return {
    settings,
    ready,
    updateSettings,
    language,
    token,
    signedInUser,
    activeSection,
    setActiveSection,
    selectSection,
    settingRequest,
    feedbackOpen,
    setFeedbackOpen,
    catDialogs,
    catalogue,
    infoCopied,
    copyInfo,
    availableRelease,
    closeRelease,
    appInfo,
    autostartEnabled,
    requestAutostart,
  };
}

export type PreferencePageState = ReturnType<typeof usePreferencePage>;
