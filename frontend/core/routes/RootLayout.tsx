import { useEffect } from 'react';
import { Outlet, useRouterState } from '@tanstack/react-router';
import { markWindowBody } from './windowClass';

let bodyMarked = false;
let mountedRoots = 0;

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
      <Outlet />
    </>
  );
}
