import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import { kitScopedName } from './kit/cssScope';

export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: { alias: { '@': fileURLToPath(new URL('.', import.meta.url)) } },
  css: { modules: { generateScopedName: kitScopedName } },
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0 },
});
