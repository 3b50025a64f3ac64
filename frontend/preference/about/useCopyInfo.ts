// The about section's copy button: what it copies, and its "copied" label. Held by the page from
// start-up, so it lives apart from the section's view.

import { useCallback, useEffect, useRef, useState } from 'react';
import { bindTranslate } from '@/core/i18n';
import { showErrorToast } from '@/core/toast';
import type { AppInfo } from '../useAppInfo';

export const copiedLabelMs = 1500;

export const copyText = (info: AppInfo) => `${info.name} v${info.version}\nPurrBox desktop pet`;

/**
 * The copy button's state. The label says "copied" only once the clipboard took the text; each
 * click starts its own timer and the first to run clears the label.
 */
export function useCopyInfo(lang: string) {
  const [infoCopied, setInfoCopied] = useState(false);
  const timers = useRef(new Set<number>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((id) => window.clearTimeout(id));
  }, []);
  const copyInfo = useCallback(
    async (info: AppInfo) => {
      try {
        await navigator.clipboard.writeText(copyText(info));
      } catch {
        showErrorToast(bindTranslate(lang)('apiErrUnknown'));
        return;
      }
      setInfoCopied(true);
      const id = window.setTimeout(() => {
        timers.current.delete(id);
        setInfoCopied(false);
      }, copiedLabelMs);
      timers.current.add(id);
    },
    [lang],
  );
  return { infoCopied, copyInfo };
}
