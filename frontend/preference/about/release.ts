// The published release, asked for at most once a minute when a sidebar button is clicked.

/** The version this page was built as (the package's own, so the two cannot drift). */
export { compiledVersion } from '@/core/desktop';

export const releaseCheckIntervalMs = 60000;

/** The trimmed version of a release answer; anything but a text counts as none. */
export function releaseVersion(release: unknown): string {
  const version = release && typeof release === 'object' ? (release as { version?: unknown }).version : undefined;
  return typeof version === 'string' ? version.trim() : '';
}

/** The address a download may open: an http or https URL, trimmed; anything else is none. */
export function downloadUrl(raw: unknown): string | null {
  if (typeof raw !== 'string') return null;
  const text = raw.trim();
  if (text === '') return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  return url.protocol === 'http:' || url.protocol === 'https:' ? text : null;
}

/**
 * Opens a download address in a new window (the shell hands it to the desktop's browser).
 * Must run inside the click that asked for it: pop-ups need a user gesture.
 */
export function openDownloadUrl(raw: unknown): void {
  const url = downloadUrl(raw);
  if (url !== null) window.open(url, '_blank', 'noopener,noreferrer');
}
