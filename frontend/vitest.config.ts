import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { createHash } from 'node:crypto';

// Kit style modules get class names "animal-<local>-<hash>" (the kit-wide rule keys on the
// prefix); other modules keep a plain scoped name.
function kitScopedName(local: string, filename: string): string {
  const file = filename.split('?')[0].replace(/\\/g, '/');
  const at = file.lastIndexOf('/frontend/');
  const key = at >= 0 ? file.slice(at) : file;
  const hash = createHash('sha256').update(`${key}:${local}`).digest('base64url').slice(0, 5);
  return /^\/frontend\/kit\//.test(key) ? `animal-${local}-${hash}` : `_${local}_${hash}`;
}

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@': fileURLToPath(new URL('.', import.meta.url)) } },
  css: { modules: { generateScopedName: kitScopedName } },
  test: {
    css: { include: [/\/kit\//], modules: { classNameStrategy: 'scoped' } },
    environment: 'jsdom',
    include: ['**/tests/**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**', 'tests/e2e/**'],
  },
});
