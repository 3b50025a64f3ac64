// The preference window's page. Its state and effects run from start-up (usePreferencePage); what
// it draws, and the kit, sections and form code that draws it, load once the window is first
// shown: until then the engine holds neither elements nor that code for a page nobody has seen.

import { Suspense, lazy } from 'react';
import { useQuery } from '@tanstack/react-query';
import { creditsQuery } from '@/core/api';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { useFirstShown } from './useFirstShown';
import { usePreferencePage } from './usePreferencePage';

const PreferenceView = lazy(() => import('./PreferenceView').then((m) => ({ default: m.PreferenceView })));

export function PreferencePage() {
  const page = usePreferencePage();
  // The credits its first view shows are fetched meanwhile, as they were when the view was
  // drawn hidden.
  const shown = useFirstShown();
  useQuery({ ...creditsQuery(page.token), enabled: !shown && page.signedInUser !== undefined });
  if (!shown) return null;
  return (
    <LanguageProvider language={page.language}>
      <Suspense fallback={null}>
        <PreferenceView page={page} />
      </Suspense>
    </LanguageProvider>
  );
}
