// What the app's build (vite.config.ts) and its unit tests (vitest.config.ts) share: the "@"
// alias and the class names of CSS modules.

import { fileURLToPath } from 'node:url';
import { createHash } from 'node:crypto';

// Kit style modules get class names "animal-<local>-<hash>" (the kit-wide rule keys on the
// prefix); other modules keep a plain scoped name.
export function kitScopedName(local: string, filename: string): string {
  const file = filename.split('?')[0].replace(/\\/g, '/');
  const at = file.lastIndexOf('/frontend/');
  const key = at >= 0 ? file.slice(at) : file;
  const hash = createHash('sha256').update(`${key}:${local}`).digest('base64url').slice(0, 5);
  return /^\/frontend\/kit\//.test(key) ? `animal-${local}-${hash}` : `_${local}_${hash}`;
}

export const sharedConfig = {
  resolve: { alias: { '@': fileURLToPath(new URL('.', import.meta.url)) } },
  css: { modules: { generateScopedName: kitScopedName } },
};
