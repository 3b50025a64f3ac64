#!/usr/bin/env node
// Page tests: builds the app against a fake back end, serves it like the shell does, drives
// Chromium through playwright-core and runs every **/tests/e2e/**/*.e2e.mjs file of the front end.
//
//   node tests/e2e/run.mjs [FILTER...]     run the tests whose file or name contains a filter
//   E2E_DIST=/path   reuse a build made earlier by this runner (same back-end port: E2E_BACKEND_PORT)
//   E2E_SHOTS=/path  where t.screenshot() writes (default /tmp/purrbox-e2e-shots)
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build, runnerImport } from 'vite';
import { chromium } from 'playwright-core';
import { startStaticServer } from './static-server.mjs';
import { loadFakeBackend, startFakeBackend } from '../../test-server/index.mjs';
import { installShell, loadShellFactory } from './shell-bridge.mjs';
import { TestContext, _registeredTests, _setCurrentFile } from './harness.mjs';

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

async function importTs(file) {
  const { module } = await runnerImport(pathToFileURL(file).href, { root: frontendDir, configFile: false, logLevel: 'silent' });
  return module;
}

/** The fake back end of frontend/test-server, seeded with the "test" world. */
async function startBackend() {
  return startFakeBackend({ port: Number(process.env.E2E_BACKEND_PORT ?? 0), seed: 'test' });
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

async function buildApp(apiBase) {
  if (process.env.E2E_DIST) return { dir: process.env.E2E_DIST, owned: false };
  const dir = await mkdtemp(path.join(os.tmpdir(), 'purrbox-e2e-dist-'));
  process.env.VITE_API_BASE = apiBase;
  await build({
    root: frontendDir,
    configFile: path.join(frontendDir, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true },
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

/** Runs a stand-alone page-test script; it passes when it exits with 0. */
function runScript(file) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [file], { cwd: frontendDir, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`exit code ${code}\n${output.trim()}`))));
  });
}

async function main() {
  const started = Date.now();
  const files = await findTestFiles(frontendDir);
  const scripts = [];
  for (const file of files) {
    // A file that does not use the harness is a script of its own: run it in a child process.
    if (!(await readFile(file, 'utf8')).includes('tests/e2e/harness.mjs')) {
      scripts.push({ file, name: '(script)', script: true, timeout: 120000 });
      continue;
    }
    _setCurrentFile(file);
    await import(pathToFileURL(file).href);
  }
  const tests = [..._registeredTests(), ...scripts].filter(matches);
  if (tests.length === 0) {
    console.log('no page tests matched');
    console.log('0 passed, 0 failed');
    return filters.length === 0 ? 0 : 1;
  }

  const backend = await startBackend();
  const app = await buildApp(backend.origin);
  const server = await startStaticServer(app.dir);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
  const shellFactory = await loadShellFactory(frontendDir, importTs);
  const env = {
    browser,
    backend,
    fixtures: (await loadFakeBackend()).FIXTURES,
    appOrigin: server.origin,
    shotsDir: process.env.E2E_SHOTS ?? path.join(os.tmpdir(), 'purrbox-e2e-shots'),
    installShell: (_context, options) => installShell(shellFactory, options),
  };
  console.log(`page tests: ${tests.length} (back end ${backend.origin}, shell: ${shellFactory.kind}, app ${server.origin})`);

  let passed = 0;
  let failed = 0;
  for (const testCase of tests) {
    const label = `${path.relative(frontendDir, testCase.file)} › ${testCase.name}`;
    backend.reset('test');
    const t = new TestContext(env, testCase.name);
    const t0 = Date.now();
    try {
      const run = testCase.script ? runScript(testCase.file) : testCase.fn(t);
      await withTimeout(run, testCase.timeout, 'test');
      passed += 1;
      console.log(`ok   ${label} (${Date.now() - t0} ms)`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${label} (${Date.now() - t0} ms)`);
      console.log(String(error?.stack ?? error).replace(/^/gm, '     '));
      const logs = t.logs();
      if (logs.length) console.log(`     page log:\n${logs.slice(-30).map((l) => `       ${l}`).join('\n')}`);
    } finally {
      await t.close();
    }
  }

  await browser.close();
  await server.close();
  await backend.close();
  if (app.owned) await rm(app.dir, { recursive: true, force: true });
  console.log(`(${((Date.now() - started) / 1000).toFixed(1)} s)`);
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then(
  (code) => process.exit(code),
  (error) => {
    console.error(error);
    console.log('0 passed, 1 failed');
    process.exit(1);
  },
);
