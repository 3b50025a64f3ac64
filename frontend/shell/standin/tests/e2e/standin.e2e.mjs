// The stand-in under Chromium: two windows of one shell share its event bus and store and get
// its refusals; the in-page bundle serves a page on its own.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test, assert } from '../../../../tests/e2e/harness.mjs';
import { BLANK_PATH } from '../../../../tests/e2e/static-server.mjs';
import { buildStandin } from '../../build.mjs';

// Listens in the page and keeps the payloads in window.got.
const listenIn = (page, event) =>
  page.evaluate(async (name) => {
    const shell = window.__PURRBOX_SHELL__;
    window.got = window.got ?? [];
    const handler = shell.transformCallback((m) => window.got.push(m.payload));
    return shell.invoke('plugin:event|listen', { event: name, target: { kind: 'Any' }, handler });
  }, event);

const call = (page, cmd, args) =>
  page.evaluate(
    ([c, a]) => window.__PURRBOX_SHELL__.invoke(c, a).then((value) => ({ value }), (e) => ({ error: e.message })),
    [cmd, args],
  );

test('two windows of the stand-in share events and the store; refusals carry the shell text', async (t) => {
  const { shell, main, preference } = await t.shellWindows();
  await Promise.all([main.goto(t.url(BLANK_PATH)), preference.goto(t.url(BLANK_PATH))]);
  assert.equal(await main.evaluate(() => window.__PURRBOX_SHELL__.label), 'main');

  await listenIn(main, 'pet-settings-changed');
  await listenIn(preference, 'pet-settings-changed');
  await call(main, 'plugin:event|emit', { event: 'pet-settings-changed', payload: 1 });
  await call(main, 'plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'preference' }, event: 'pet-settings-changed', payload: 2 });
  await preference.waitForFunction(() => window.got.length === 2);
  await main.waitForFunction(() => window.got.length === 1);
  assert.deepEqual(await preference.evaluate(() => window.got), [1, 2]);
  assert.deepEqual(await main.evaluate(() => window.got), [1]);

  const rid = (await call(main, 'plugin:store|load', { path: 'pet-settings.json' })).value;
  await call(main, 'plugin:store|set', { rid, key: 'settings', value: { scale: 150 } });
  const other = (await call(preference, 'plugin:store|load', { path: 'pet-settings.json' })).value;
  assert.deepEqual((await call(preference, 'plugin:store|get', { rid: other, key: 'settings' })).value, [{ scale: 150 }, true]);

  assert.deepEqual(await call(preference, 'plugin:window|set_title', { label: 'main', value: 'x' }), {
    error: 'Command plugin:window|set_title not allowed by ACL',
  });
  assert.equal(shell.model.window('main').title, 'PurrBox');
  assert.equal(shell.log.filter((e) => e.error).length, 1);
});

test('pages attached with attachStandinPage lose their listeners when they load again', async (t) => {
  const dir = await mkdtemp(join(tmpdir(), 'purrbox-standin-'));
  try {
    const { nodeModule } = await buildStandin(dir);
    const { createStandinShell, attachStandinPage } = await import(pathToFileURL(nodeModule).href);
    const shell = createStandinShell();
    const context = await t.newContext();
    const [main, preference] = [await context.newPage(), await context.newPage()];
    await attachStandinPage(main, shell, 'main');
    await attachStandinPage(preference, shell, 'preference');
    await Promise.all([main.goto(t.url(BLANK_PATH)), preference.goto(t.url(BLANK_PATH))]);
    await listenIn(main, 'tick');
    await listenIn(preference, 'tick');
    assert.equal(shell.listenerCount(), 2);
    await preference.reload();
    await preference.waitForFunction(() => window.__PURRBOX_SHELL__ !== undefined);
    await listenIn(preference, 'other');
    assert.equal(shell.listenerCount('preference'), 1);
    await call(main, 'plugin:event|emit', { event: 'tick', payload: 7 });
    await main.waitForFunction(() => window.got.length === 1);
    await new Promise((r) => setTimeout(r, 100));
    assert.deepEqual(await preference.evaluate(() => window.got), []);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

test('the in-page bundle stands in for one page', async (t) => {
  const dir = await mkdtemp(join(tmpdir(), 'purrbox-standin-'));
  try {
    const { pageScript } = await buildStandin(dir);
    const page = await t.browserPage();
    await page.addInitScript({ content: 'window.__PURRBOX_STANDIN__ = { label: "preference" };' });
    await page.addInitScript({ path: pageScript });
    await page.goto(t.url(BLANK_PATH));
    assert.equal(await page.evaluate(() => window.__PURRBOX_SHELL__.label), 'preference');
    assert.deepEqual(await call(page, 'plugin:app|version', {}), { value: '0.6.0' });
    assert.deepEqual(await call(page, 'plugin:log|log', {}), { error: 'Command plugin:log|log not allowed by ACL' });
    assert.equal(await page.evaluate(() => window.__PURRBOX_STANDIN_SHELL__.log.length), 2);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
