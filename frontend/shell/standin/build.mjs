// Builds the stand-in for Playwright into a folder (a temp folder at test time):
// - standin-node.js: ES module for the test process (createStandinShell, attachStandinPage, ...);
//   one shell shared by every attached page;
// - standin-page.js: a classic script for page.addInitScript({ path }) that runs a stand-in for one
//   page inside the page itself.
import { build } from 'vite';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = join(here, '..', '..');

export async function buildStandin(outDir) {
  const common = { configFile: false, root, logLevel: 'warn', publicDir: false };
  await build({
    ...common,
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      lib: { entry: join(here, 'index.ts'), formats: ['es'], fileName: () => 'standin-node.js' },
    },
  });
  await build({
    ...common,
    build: {
      outDir,
      emptyOutDir: false,
      minify: false,
      lib: { entry: join(here, 'inject.ts'), formats: ['iife'], name: 'PurrboxStandin', fileName: () => 'standin-page.js' },
    },
  });
  return { nodeModule: join(outDir, 'standin-node.js'), pageScript: join(outDir, 'standin-page.js') };
}
