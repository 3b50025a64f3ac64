// The application's own facts (its name and version, the shell's and the build's) and its end.

import { exit, getAppName, getAppVersion, isInShell, tryInShell } from '@/shell';
import { version as packageVersion } from '../../package.json';

/** The version this page was built as: the package's own, so the page and the build cannot drift. */
export const compiledVersion = packageVersion.trim();

export async function quitApp(): Promise<void> {
  if (!isInShell()) {
    window.close();
    return;
  }
  await tryInShell(() => exit(0));
}

/** Fails outside the shell too: the callers take a failure as no answer. */
export async function readAppName(): Promise<string> {
  return String(await getAppName());
}

export async function readAppVersion(): Promise<string> {
  return String(await getAppVersion());
}
