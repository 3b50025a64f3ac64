#!/usr/bin/env node
// Page tests: builds the app once, serves it like the shell does (single-page fallback), drives
// Chromium through playwright-core and runs every **/tests/e2e/**/*.e2e.mjs file of the front end
// against the fake back end (frontend/test-server) and the shell stand-in (frontend/shell/standin).
//
//   node tests/e2e/run.mjs [FILTER...]   only tests whose file path or name contains a filter
//   E2E_WORKERS=n    tests run in n workers at once (default: half the CPUs, at most 4); each
//                    worker has its own back end and app origin, so tests never share state
//   E2E_DIST=/path   serve a build made earlier by this runner instead of building
//   E2E_SHOTS=/path  where t.screenshot() writes (default /tmp/purrbox-e2e-shots)
//   E2E_FILES=a:b    run these files only, wherever they are (benchmarks)
//
// Prints one line per test and last "N passed, N failed"; exits non-zero when a test failed.
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { spawn } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build, runnerImport } from 'vite';
import { chromium } from 'playwright-core';
import { loadFakeBackend, startFakeBackend } from '../../test-server/index.mjs';
import { startStaticServer } from './static-server.mjs';
import { installShell, loadShellFactory } from './shell-bridge.mjs';
import { beginTest, _registeredTests, _setCurrentFile } from './harness.mjs';

const frontendDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const filters = process.argv.slice(2).filter((a) => !a.startsWith('--'));

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** The build's back-end origin; each worker's server swaps it for its own back end's. */
const BACKEND_MARKER = 'http://e2e-backend.purrbox.invalid';

async function importTs(file) {
  const { module } = await runnerImport(pathToFileURL(file).href, { root: frontendDir, configFile: false, logLevel: 'silent' });
  return module;
}

async function findTestFiles(dir, inE2e = false, out = []) {
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    if (entry.name === 'node_modules' || entry.name === 'dist' || entry.name.startsWith('.')) continue;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      const here = inE2e || (entry.name === 'e2e' && path.basename(dir) === 'tests');
      await findTestFiles(full, here, out);
    } else if (inE2e && entry.name.endsWith('.e2e.mjs')) {
      out.push(full);
    }
  }
  return out.sort();
}

async function buildApp() {
  if (process.env.E2E_DIST) return { dir: process.env.E2E_DIST, owned: false };
  const dir = await mkdtemp(path.join(os.tmpdir(), 'purrbox-e2e-dist-'));
  process.env.VITE_API_BASE = BACKEND_MARKER;
  await build({
    root: frontendDir,
    configFile: path.join(frontendDir, 'vite.config.ts'),
    logLevel: 'error',
    build: { outDir: dir, emptyOutDir: true, chunkSizeWarningLimit: 4096 },
  });
  return { dir, owned: true };
}

function matches(testCase) {
  if (filters.length === 0) return true;
  const label = `${path.relative(frontendDir, testCase.file)} ${testCase.name}`;
  return filters.some((f) => label.includes(f));
}

async function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/** Runs a stand-alone page-test script (a file that does not use the harness); exit 0 passes. */
function runScript(file) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [file], { cwd: frontendDir, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`exit code ${code}\n${output.trim()}`))));
  });
}

async function collectTests() {
  const scripts = [];
  // E2E_FILES (colon-separated) runs just those files, from anywhere: the benchmarks use it.
  const files = process.env.E2E_FILES ? process.env.E2E_FILES.split(':').map((f) => path.resolve(f)) : await findTestFiles(frontendDir);
  for (const file of files) {
    if (!(await readFile(file, 'utf8')).includes('tests/e2e/harness.mjs')) {
      scripts.push({ file, name: '(script)', script: true, timeout: 180000 });
      continue;
    }
    _setCurrentFile(file);
    await import(pathToFileURL(file).href);
  }
  return [..._registeredTests(), ...scripts].filter(matches);
}

/** One worker: a back end and an app origin of its own, taking tests from the shared queue. */
async function startWorker(appDir, shared) {
  const backend = await startFakeBackend({ port: 0, seed: 'test' });
  const server = await startStaticServer(appDir, { from: BACKEND_MARKER, to: backend.origin });
  const env = { ...shared, backend, appOrigin: server.origin };
  return {
    env,
    close: async () => {
      await server.close();
      await backend.close();
    },
  };
}

async function main() {
  const started = Date.now();
  const tests = await collectTests();
  if (tests.length === 0) {
    console.log('no page tests matched');
    console.log('0 passed, 0 failed');
    return filters.length === 0 ? 0 : 1;
  }

  const app = await buildApp();
  // Scroll bars drawn and taking their room, as in the shell's windows (headless hides them).
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, ignoreDefaultArgs: ['--hide-scrollbars'] });
  const shellFactory = await loadShellFactory(frontendDir, importTs);
  const backendModule = await loadFakeBackend();
  const shared = {
    browser,
    fixtures: backendModule.FIXTURES,
    markHeader: backendModule.TEST_MARK_HEADER,
    shotsDir: process.env.E2E_SHOTS ?? path.join(os.tmpdir(), 'purrbox-e2e-shots'),
    installShell: (_context, options) => installShell(shellFactory, options),
  };
  const defaultWorkers = Math.max(1, Math.min(4, Math.floor(os.cpus().length / 2)));
  const count = Math.max(1, Math.min(tests.length, Number(process.env.E2E_WORKERS ?? defaultWorkers)));
  const workers = await Promise.all(Array.from({ length: count }, () => startWorker(app.dir, shared)));
  console.log(`page tests: ${tests.length} in ${count} worker(s) (shell: ${shellFactory.kind}, build ${(Date.now() - started) / 1000} s)`);

  const queue = [...tests];
  const results = { passed: 0, failed: 0 };
  await Promise.all(
    workers.map(async ({ env }) => {
      for (let testCase = queue.shift(); testCase; testCase = queue.shift()) {
        const label = `${path.relative(frontendDir, testCase.file)} › ${testCase.name}`;
        const t = beginTest(env, testCase.name);
        const t0 = Date.now();
        try {
          await withTimeout(testCase.script ? runScript(testCase.file) : testCase.fn(t), testCase.timeout, 'test');
          results.passed += 1;
          console.log(`ok   ${label} (${Date.now() - t0} ms)`);
        } catch (error) {
          results.failed += 1;
          const logs = t.logs();
          console.log(
            [
              `FAIL ${label} (${Date.now() - t0} ms)`,
              String(error?.stack ?? error).replace(/^/gm, '     '),
              ...(logs.length ? ['     page log:', ...logs.slice(-30).map((l) => `       ${l}`)] : []),
            ].join('\n'),
          );
        } finally {
          await t.close();
        }
      }
    }),
  );

  await Promise.all(workers.map((w) => w.close()));
  await browser.close();
  if (app.owned) await rm(app.dir, { recursive: true, force: true });
  console.log(`(${((Date.now() - started) / 1000).toFixed(1)} s)`);
  console.log(`${results.passed} passed, ${results.failed} failed`);
  return results.failed === 0 ? 0 : 1;
}

main().then(
  (code) => process.exit(code),
  (error) => {
    console.error(error);
    console.log('0 passed, 1 failed');
    process.exit(1);
  },
);
