// What opens the feedback dialog besides the banner: "?feedback=1" when the page loads, and in
// the shell every "purrbox-open-feedback" (the tray and cat menus send it twice, 200 ms apart).
// Each only opens: an open dialog stays open with its text.

import { useEffect, useRef } from 'react';
import { isInShell, listen } from '@/shell';
import { openFeedbackEvent } from '@/core/desktop';

export { openFeedbackEvent };

export function feedbackAsked(search: string): boolean {
  return new URLSearchParams(search).get('feedback') === '1';
}

export function useFeedbackTriggers(open: () => void): void {
  const openRef = useRef(open);
  openRef.current = open;

  useEffect(() => {
    if (feedbackAsked(window.location.search)) openRef.current();
    if (!isInShell()) return undefined;
    let gone = false;
    let stop: (() => Promise<void>) | undefined;
    listen(openFeedbackEvent, () => openRef.current()).then(
      (unlisten) => {
        // Registered after the page went: take it back at once.
        if (gone) void unlisten().catch(() => {});
        else stop = unlisten;
      },
      () => {
        // The banner and the address still open the dialog.
      },
    );
    return () => {
      gone = true;
      void stop?.().catch(() => {});
    };
  }, []);
}
