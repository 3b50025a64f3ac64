import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { sharedConfig } from './vite.shared.ts';

// An index.ts that only re-exports runs nothing of its own. Told so, the bundler follows an
// import through it to the module that holds the name, so a chunk that takes one hook from a
// feature's index does not also load every view beside it: the preference window's state
// loads at start-up, its views only once it is first shown.
const reExportsOnly = /^(?:\s*(?:\/\/[^\n]*|export\s+(?:type\s+)?(?:\*|\{[^}]*\})\s+from\s+['"][^'"]+['"];?))*\s*$/;
const barrels = new Map<string, boolean>();
function hasSideEffects(id: string): boolean {
  if (!/\/frontend\/(?!node_modules\/).*\/index\.ts$/.test(id)) return true;
  let barrel = barrels.get(id);
  if (barrel === undefined) barrels.set(id, (barrel = reExportsOnly.test(readFileSync(id, 'utf8'))));
  return !barrel;
}

export default defineConfig({
  ...sharedConfig,
  plugins: [react(), tailwindcss()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: { treeshake: { moduleSideEffects: hasSideEffects } },
  },
});
