import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { kitScopedName } from './kit/cssScope';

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
