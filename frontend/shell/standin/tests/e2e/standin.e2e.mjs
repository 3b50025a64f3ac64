// Playwright check of the stand-in: two Chromium pages ("main" and "preference") attached to one
// stand-in shell in this process share its event bus and store; the in-page bundle works alone.
// Run: node shell/standin/tests/e2e/standin.e2e.mjs (from frontend/). Exits non-zero on failure.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { buildStandin } from '../../build.mjs';

const work = await mkdtemp(join(tmpdir(), 'purrbox-standin-'));
const { nodeModule, pageScript } = await buildStandin(join(work, 'bundle'));
const { createStandinShell, attachStandinPage } = await import(pathToFileURL(nodeModule).href);

const context = await chromium.launchPersistentContext(join(work, 'profile'), {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'],
});
const origin = 'http://purrbox.test';
await context.route(`${origin}/**`, (route) =>
  route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>page</title><body></body>' }));

const errors = [];
async function openPage(label, shell) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(`${label}: ${e.message}`));
  if (shell) await attachStandinPage(page, shell, label);
  return page;
}

// Listens in the page and keeps what arrives in window.got.
const listenIn = (page, event) =>
  page.evaluate(async (name) => {
    const shell = window.__PURRBOX_SHELL__;
    window.got = window.got ?? [];
    const handler = shell.transformCallback((m) => window.got.push(m.payload));
    return shell.invoke('plugin:event|listen', { event: name, target: { kind: 'Any' }, handler });
  }, event);
const call = (page, cmd, args) =>
  page.evaluate(([c, a]) => window.__PURRBOX_SHELL__.invoke(c, a).then((value) => ({ value }), (e) => ({ error: e.message })), [cmd, args]);

let failed = false;
try {
  const shell = createStandinShell();
  const main = await openPage('main', shell);
  const pref = await openPage('preference', shell);
  await main.goto(`${origin}/`);
  await pref.goto(`${origin}/preference`);

  assert.equal(await main.evaluate(() => window.__PURRBOX_SHELL__.label), 'main');
  await listenIn(main, 'pet-settings-changed');
  await listenIn(pref, 'pet-settings-changed');
  await call(main, 'plugin:event|emit', { event: 'pet-settings-changed', payload: 1 });
  await call(main, 'plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'preference' }, event: 'pet-settings-changed', payload: 2 });
  await pref.waitForFunction(() => window.got.length === 2);
  await main.waitForFunction(() => window.got.length === 1);
  assert.deepEqual(await pref.evaluate(() => window.got), [1, 2]);
  assert.deepEqual(await main.evaluate(() => window.got), [1]);

  const rid = (await call(main, 'plugin:store|load', { path: 'pet-settings.json' })).value;
  await call(main, 'plugin:store|set', { rid, key: 'settings', value: { scale: 150 } });
  const prid = (await call(pref, 'plugin:store|load', { path: 'pet-settings.json' })).value;
  assert.deepEqual((await call(pref, 'plugin:store|get', { rid: prid, key: 'settings' })).value, [{ scale: 150 }, true]);

  assert.deepEqual(await call(pref, 'plugin:window|set_title', { label: 'main', value: 'x' }), {
    error: 'Command plugin:window|set_title not allowed by ACL',
  });
  assert.equal(shell.window('main').title, 'PurrBox');

  // A reload drops the page's listeners; events no longer reach the old callbacks.
  await pref.reload();
  await pref.waitForFunction(() => window.__PURRBOX_SHELL__ !== undefined);
  await call(pref, 'plugin:app|name', {});
  assert.equal(shell.listenerCount('preference'), 0);
  await call(main, 'plugin:event|emit', { event: 'pet-settings-changed', payload: 3 });
  await main.waitForFunction(() => window.got.length === 2);
  assert.equal(await pref.evaluate(() => window.got), undefined);

  // The in-page bundle: one page, its own shell.
  const single = await openPage('single');
  await single.addInitScript({ content: 'window.__PURRBOX_STANDIN__ = { label: "preference" };' });
  await single.addInitScript({ path: pageScript });
  await single.goto(`${origin}/`);
  assert.equal(await single.evaluate(() => window.__PURRBOX_SHELL__.label), 'preference');
  assert.deepEqual(await call(single, 'plugin:app|version', {}), { value: '0.6.0' });
  assert.equal(await single.evaluate(() => window.__PURRBOX_STANDIN_SHELL__.log.length), 1);

  assert.deepEqual(errors, []);
  console.log('standin e2e: ok');
} catch (err) {
  failed = true;
  console.error('standin e2e: FAILED', err);
} finally {
  await context.close();
  await rm(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
