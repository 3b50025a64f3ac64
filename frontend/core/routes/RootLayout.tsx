import { useEffect } from 'react';
import { Outlet, useRouterState } from '@tanstack/react-router';
import { handOverFirstCatPicture } from '@/core/desktop/firstPictureMarkup';
import type { Language } from '@/core/i18n';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { markWindowBody } from './windowClass';

let bodyMarked = false;
let mountedRoots = 0;

declare module '@tanstack/react-router' {
  interface StaticDataRouteOption {
    /** The language of a page whose texts are fixed; the pages that follow the settings set their own. */
    lang?: Language;
  }
}

/** The language of the deepest matched route that declares one. */
function useRouteLanguage(): Language | undefined {
  return useRouterState({
    select: (state) => {
      for (let i = state.matches.length - 1; i >= 0; i -= 1) {
        const found = state.matches[i].staticData?.lang;
        if (found) return found;
      }
      return undefined;
    },
  });
}

/** Marks the document with the language of the deepest matched route that declares one. */
function DocumentLanguage() {
  const lang = useRouteLanguage();
  useEffect(() => {
    if (lang) document.documentElement.lang = lang;
  }, [lang]);
  return null;
}

/** Keeps the document title at that of the deepest matched route that declares one. */
function DocumentTitle() {
  const title = useRouterState({
    select: (state) => {
      for (let i = state.matches.length - 1; i >= 0; i -= 1) {
        const found = state.matches[i].meta?.find((entry) => entry && 'title' in entry && entry.title);
        if (found && 'title' in found && found.title) return found.title;
      }
      return undefined;
    },
  });
  useEffect(() => {
    if (title) document.title = title;
  }, [title]);
  return null;
}

/** The document's first cat picture is the cat page's alone: any other page it would lie over. */
function FirstCatPictureOnlyForTheCat() {
  const elsewhere = useRouterState({ select: (state) => state.location.pathname !== '/' });
  useEffect(() => {
    if (elsewhere) handOverFirstCatPicture(null);
  }, [elsewhere]);
  return null;
}

export function RootLayout() {
  const routeLanguage = useRouteLanguage();
  useEffect(() => {
    mountedRoots += 1;
    // Once per page load, even if an error page (or strict mode) mounts the root again.
    if (!bodyMarked) {
      bodyMarked = true;
      void markWindowBody(() => mountedRoots > 0);
    }
    return () => {
      mountedRoots -= 1;
    };
  }, []);
  return (
    <>
      <DocumentTitle />
      <DocumentLanguage />
      <FirstCatPictureOnlyForTheCat />
      {/* The console's pages speak the route's language; the windows' pages give their settings'. */}
      <LanguageProvider language={routeLanguage}>
        <Outlet />
      </LanguageProvider>
    </>
  );
}
