// Plain-Node entry to the TypeScript fake back end (Playwright harness, scripts):
//   import { startFakeBackend } from './test-server/index.mjs';
// The sources are loaded through Vite's module runner, so no build step is needed.
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));
const entry = fileURLToPath(new URL('./server.ts', import.meta.url));

let loaded;

export async function loadFakeBackend() {
  loaded ??= runnerImport(entry, { root, configFile: false, logLevel: 'silent' }).then((result) => result.module);
  return loaded;
}

export async function startFakeBackend(options = {}) {
  const module = await loadFakeBackend();
  return module.startFakeBackend(options);
}
