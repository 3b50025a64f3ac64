import { useEffect } from 'react';
import { Outlet, useRouterState } from '@tanstack/react-router';
import { handOverFirstCatPicture } from '@/core/desktop/firstPictureMarkup';
import type { Language } from '@/core/i18n';
import { markWindowBody } from './windowClass';

let bodyMarked = false;
let mountedRoots = 0;

declare module '@tanstack/react-router' {
  interface StaticDataRouteOption {
    /** The language of a page whose texts are fixed; the pages that follow the settings set their own. */
    lang?: Language;
  }
}

/** Marks the document with the language of the deepest matched route that declares one. */
function DocumentLanguage() {
  const lang = useRouterState({
    select: (state) => {
      for (let i = state.matches.length - 1; i >= 0; i -= 1) {
        const found = state.matches[i].staticData?.lang;
        if (found) return found;
      }
      return undefined;
    },
  });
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
      <Outlet />
    </>
  );
}
