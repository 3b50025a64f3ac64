import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { sharedConfig } from './vite.shared.ts';

export default defineConfig({
  plugins: [react()],
  ...sharedConfig,
  test: {
    css: { include: [/\/kit\//], modules: { classNameStrategy: 'scoped' } },
    environment: 'jsdom',
    // A loaded machine (CI beside a build) runs tests several times slower than an idle one.
    testTimeout: 30_000,
    hookTimeout: 60_000,
    setupFiles: ['tests/unit/setup.ts'],
    include: ['**/tests/**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**', 'tests/e2e/**'],
  },
});
