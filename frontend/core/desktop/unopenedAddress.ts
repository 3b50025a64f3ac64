// A web address the user clicked (the update dialog's download, a link) goes to the desktop's
// browser. Where none starts, the shell says so, and the page shows the address to copy instead
// of having done nothing.

import { isInShell, onWebAddressNotOpened } from '@/shell';
import { currentLanguage, fillText, translate } from '@/core/i18n';
import { NoticeCenter } from '@/core/toast';

/** The notice's text for an address no browser opened, in the window's language. */
export function unopenedAddressText(url: string, language: string = currentLanguage()): string {
  return fillText(translate(language, 'browserDidNotOpen'), { url });
}

/** Seconds the notice stays: long enough to select the address and copy it, unlike a plain error. */
export const unopenedAddressSeconds = 20;

/** Shows a notice for every address the desktop could not open, while the page lives. */
export function listenForUnopenedAddresses(): void {
  if (!isInShell()) return;
  onWebAddressNotOpened(({ url }) => {
    if (typeof url === 'string' && url !== '') NoticeCenter.raise('error', unopenedAddressText(url), unopenedAddressSeconds);
  }).catch(() => {});
}
