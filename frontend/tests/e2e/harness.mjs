// What a page test file imports: `test` to declare a test, and the fixture each test receives.
//
//   import { test, assert } from '<relative>/tests/e2e/harness.mjs';
//   test('the cat page loads', async (t) => {
//     const page = await t.browserPage();          // outside the shell
//     await page.goto(t.url('/'));
//     const { main, preference } = await t.shellWindows();   // two windows of one shell
//   });
//
// Tests run one at a time against one build, one back end (reset before each test) and one
// browser; every context a test opens is closed after it.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdir, readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { BLANK_PATH } from './static-server.mjs';

export { assert };

const registry = [];
let currentFile = '';

/** Declares a page test. `options.timeout` in ms (default 60000). */
export function test(name, fn, options = {}) {
  registry.push({ file: currentFile, name, fn, timeout: options.timeout ?? 60000 });
}

export function _setCurrentFile(file) {
  currentFile = file;
}

export function _registeredTests() {
  return registry;
}

/** Polls `probe` until it returns a truthy value (answered) or the time runs out. */
/** What a probe gave, short enough for a failure line. */
function describeSeen(value) {
  if (value instanceof Error) return value.message;
  let text;
  try {
    text = JSON.stringify(value) ?? String(value);
  } catch {
    text = String(value);
  }
  return text.length > 400 ? `${text.slice(0, 400)}…` : text;
}

/**
 * Waits until `probe` gives a truthy value and returns it. The deadline is generous for a loaded
 * machine; a failure says what was awaited (`message`, a text or a function called then) and
 * what the probe gave last.
 */
export async function waitFor(probe, { timeout = 20000, interval = 25, message = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      let what = message;
      if (typeof message === 'function') {
        try {
          what = await message();
        } catch (error) {
          what = `(message failed: ${error.message})`;
        }
      }
      throw new Error(`timed out after ${timeout} ms waiting for ${what}; last seen: ${describeSeen(last)}`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

/**
 * Starts a test on a worker: resets the back end for a fresh mark, which every request of the
 * test's contexts carries, so a request an earlier test's page left in flight is turned away
 * however late it arrives.
 */
export function beginTest(env, testName) {
  const mark = randomUUID();
  env.backend.reset('test', mark);
  return new TestContext(env, testName, mark);
}

/**
 * The fixture of one test. `env` holds what the runner started: browser, app origin, back end,
 * the shell stand-in's install script and the screenshot folder.
 */
export class TestContext {
  constructor(env, testName, mark) {
    this.env = env;
    this.testName = testName;
    this.mark = mark;
    /** The fake back end (frontend/test-server FakeBackend): login(email), revoke({email|token}),
     *  inject(rule), seed(spec), advanceTasks(), requestLog, world ... reset before each test. */
    this.backend = env.backend;
    /** What the "test" world holds (users with e-mail and password, cats). */
    this.fixtures = env.fixtures;
    this.appOrigin = env.appOrigin;
    this.contexts = [];
    this.pages = [];
  }

  /** The full URL of an app path. */
  url(pathname = '/') {
    return this.appOrigin + pathname;
  }

  async newContext(options = {}) {
    const { contextOptions } = options;
    const context = await this.env.browser.newContext({
      viewport: options.viewport ?? { width: 1024, height: 720 },
      ...contextOptions,
      // The mark makes even a simple request of the app ask the back end first (CORS preflight).
      extraHTTPHeaders: { ...contextOptions?.extraHTTPHeaders, [this.env.markHeader]: this.mark },
    });
    this.contexts.push(context);
    context.on('page', (page) => this.#watch(page));
    return context;
  }

  #watch(page) {
    const log = [];
    page.on('console', (message) => log.push(`[${message.type()}] ${message.text()}`));
    page.on('pageerror', (error) => log.push(`[pageerror] ${error.message}`));
    page.e2eLog = log;
    this.pages.push(page);
  }

  /**
   * Replaces page-local storage of the app's origin (shared by the pages of the context) with
   * `entries`, from a blank page of that origin, so no app code runs meanwhile. The page is
   * left on the blank page.
   */
  async setStorage(page, entries = {}) {
    await page.goto(this.url(BLANK_PATH));
    await page.evaluate((items) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
    }, entries);
  }

  /**
   * A page outside the shell (an ordinary browser tab), not yet navigated.
   * options: storage (page-local storage to seed), viewport, clock (install Playwright's fake clock).
   * New pages are costly (a renderer process each): reuse one page across the cases of a table.
   */
  async browserPage(options = {}) {
    const context = await this.newContext(options);
    const page = await context.newPage();
    if (options.clock) await page.clock.install();
    if (options.storage) await this.setStorage(page, options.storage);
    return page;
  }

  /**
   * The two windows of one shell: pages "main" and "preference" in one browser context
   * (shared page-local storage) over one stand-in shell (one store, one event bus).
   * They are not navigated; `open: true` loads "/" and "/preference" into them.
   */
  async shellWindows(options = {}) {
    const context = await this.newContext(options);
    const shell = await this.env.installShell(context, options.shell);
    const main = await context.newPage();
    await shell.attach(main, 'main');
    const preference = await context.newPage();
    await shell.attach(preference, 'preference');
    if (options.clock) {
      await main.clock.install();
      await preference.clock.install();
    }
    if (options.storage) await this.setStorage(main, options.storage);
    if (options.open) {
      await Promise.all([main.goto(this.url('/')), preference.goto(this.url('/preference'))]);
    }
    return { context, shell, main, preference };
  }

  /** One page of the shell with the given label, in a context of its own. */
  async shellPage(label, options = {}) {
    const context = await this.newContext(options);
    const shell = await this.env.installShell(context, options.shell);
    const page = await context.newPage();
    await shell.attach(page, label);
    if (options.clock) await page.clock.install();
    if (options.storage) await this.setStorage(page, options.storage);
    return page;
  }

  /** Saves a screenshot under the run's screenshot folder and answers its path. */
  async screenshot(page, name) {
    await mkdir(this.env.shotsDir, { recursive: true });
    const file = path.join(this.env.shotsDir, `${name.replace(/[^\w.-]+/g, '_')}.png`);
    await page.screenshot({ path: file });
    return file;
  }

  /**
   * Runs axe-core's WCAG 2.1 A and AA rules over the page (or the part `include` selects) and
   * fails with every violation named: rule, impact and the elements it found.
   */
  async assertAccessible(page, { include, disable = [], tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } = {}) {
    await page.addScriptTag({ content: await axeSource() });
    const violations = await page.evaluate(
      async ({ include, disable, tags }) => {
        const rules = Object.fromEntries(disable.map((id) => [id, { enabled: false }]));
        const runOnly = { type: 'tag', values: tags };
        const result = await window.axe.run(include ?? document, { runOnly, rules, resultTypes: ['violations'] });
        return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      },
      { include, disable, tags },
    );
    assert.deepEqual(violations, [], `axe-core found violations on ${page.url()}`);
  }

  /** The console lines and page errors of every page of this test. */
  logs() {
    return this.pages.flatMap((p, i) => (p.e2eLog ?? []).map((line) => `page ${i}: ${line}`));
  }

  async close() {
    await Promise.allSettled(this.contexts.map((c) => c.close()));
  }
}

let axeScript;
function axeSource() {
  axeScript ??= readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  return axeScript;
}

/**
 * Counts the answers from `path` that `page` has read whole. A poll's interval starts when the
 * page takes an answer, which a loaded machine delays past the request: wait on this before a
 * paused clock is moved. (The fake clock stands in for the page's `performance`, so the count is
 * kept here.) Returns a probe: the count, after a turn of the page's own.
 */
export function answersTaken(page, path) {
  let count = 0;
  page.on('requestfinished', (request) => {
    if (new URL(request.url()).pathname === path) count += 1;
  });
  return async () => {
    await page.evaluate(() => 0);
    return count;
  };
}

/**
 * Moves `page`'s paused clock in steps of `step` ms until `probe` holds, `most` ms at the most;
 * a request a timer sends reaches the back end some real time after its moment.
 */
export async function runClockUntil(page, probe, { most, step = 100, message = 'condition' }) {
  let moved = 0;
  return waitFor(async () => {
    if (await probe()) return true;
    if (moved < most) {
      await page.clock.runFor(step);
      moved += step;
    }
    return probe();
  }, { message: () => `${typeof message === 'function' ? message() : message} (clock moved ${moved} ms)` });
}

/** Requests the back end has logged for a path (newest last). */
export function requestsTo(t, path, method) {
  return t.backend.requestLog.filter((r) => r.path === path && (method === undefined || r.method === method));
}

/** Waits until the app's router has settled on a page: a title set and no pending load. */
export async function waitForRoute(page, pathname, { timeout = 20000 } = {}) {
  try {
    await page.waitForFunction((p) => location.pathname === p && document.getElementById('root')?.childElementCount > 0, pathname, { timeout });
  } catch (error) {
    const seen = await page.evaluate(() => `${location.pathname} (${document.getElementById('root')?.childElementCount ?? 0} elements drawn)`).catch(() => 'no page');
    throw new Error(`timed out waiting for route ${pathname}; last seen: ${seen}`, { cause: error });
  }
}
