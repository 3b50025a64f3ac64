// "/admin" with 10,000 accounts against 100 (the same first answer, the first page of 100), in
// alternating rounds: the time from opening the page to its first page drawn, and one paging step
// (next, last, first, rows per page 10 → 50 → 10) on the whole list once it is loaded.
import { appendFileSync } from 'node:fs';
import { test, waitFor } from '../../frontend/tests/e2e/harness.mjs';

const ROUNDS = Number(process.env.ADMIN_BENCH_ROUNDS ?? 9);
const STEPS = Number(process.env.ADMIN_BENCH_STEPS ?? 3);
const WARM_STEPS = 3;
const SIZES = [100, 10000];
const lines = [];
const say = (line) => {
  lines.push(line);
  console.log(line);
};

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Runs in every document: the moments the first page of rows and then the whole list (the count
// the benchmark left in storage) are in the page, as the bar tells.
function watchList() {
  const whole = localStorage.getItem('bench_accounts');
  const text = () => document.querySelector('[data-testid="paging-bar"]')?.textContent ?? '';
  const observer = new MutationObserver(() => {
    const shown = text();
    if (window.__firstPageAt === undefined && shown.includes('Showing 1 to 10 of')) {
      document.body.getBoundingClientRect();
      window.__firstPageAt = performance.now();
    }
    if (shown.includes(`of ${whole} entries`)) {
      window.__wholeListAt = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

// In the page: one action at a time, each timed from the event to its result in the page and laid
// out; the page is left to draw between actions.
async function pagingStep({ pages10, pages50 }) {
  const bar = () => document.querySelector('[data-testid="paging-bar"]');
  const shows = (text) => () => (bar()?.textContent ?? '').includes(text);
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const until = (done, what) =>
    new Promise((resolve, reject) => {
      if (done()) return resolve();
      const timer = setTimeout(() => reject(new Error(`no "${what}" after 30 s`)), 30000);
      const observer = new MutationObserver(() => {
        if (!done()) return;
        observer.disconnect();
        clearTimeout(timer);
        resolve();
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
  const timed = async (act, done, what) => {
    await frame();
    const t0 = performance.now();
    act();
    await until(done, what);
    document.body.getBoundingClientRect();
    return performance.now() - t0;
  };
  const button = (label) => () => [...document.querySelectorAll('button')].find((b) => b.textContent === label).click();
  const key = (el) => el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  const trigger = () => document.querySelector('[aria-label="Rows per page"]');
  const option = (size) => [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent === String(size));
  const chooseSize = async (size, pages) => {
    // Opening the list is not part of it: the choice is.
    key(trigger());
    await until(() => option(size), `option ${size}`);
    return timed(() => key(option(size)), shows(`Page 1 of ${pages}`), `size ${size}`);
  };
  let total = 0;
  total += await timed(button('Go to next page'), shows(`Page 2 of ${pages10}`), 'page 2');
  total += await timed(button('Go to last page'), shows(`Page ${pages10} of ${pages10}`), 'last page');
  total += await timed(button('Go to first page'), shows(`Page 1 of ${pages10}`), 'first page');
  total += await chooseSize(50, pages50);
  total += await chooseSize(10, pages10);
  await frame();
  return total;
}

test('user list: 10,000 accounts against 100', async (t) => {
  const { admin } = t.fixtures.users;
  const page = await t.browserPage({ viewport: { width: 1280, height: 900 } });
  await page.addInitScript(watchList);
  const open = { 100: [], 10000: [] };
  const paging = { 100: [], 10000: [] };
  const whole = { 100: [], 10000: [] };
  // Round 0 warms the browser's caches and is not counted.
  for (let round = 0; round <= ROUNDS; round += 1) {
    // ABBA order, so neither size always goes first.
    const order = round % 2 ? [...SIZES].reverse() : SIZES;
    for (const size of order) {
      t.backend.reset('test');
      const extra = size - t.backend.world.users.size;
      t.backend.seed({ users: Array.from({ length: extra }, (_, i) => ({ email: `user${String(i).padStart(5, '0')}@purrbox.test`, full_name: `User ${i}` })) });
      await t.setStorage(page, { access_token: t.backend.login(admin.email), bench_accounts: String(size) });
      await page.goto(t.url('/admin'));
      await waitFor(() => page.evaluate(() => window.__firstPageAt !== undefined), { timeout: 60000, message: 'first page drawn' });
      const firstPage = await page.evaluate(() => window.__firstPageAt);
      await waitFor(() => page.evaluate(() => window.__wholeListAt !== undefined), { timeout: 120000, message: `all ${size} loaded` });
      const wholeList = await page.evaluate(() => window.__wholeListAt);
      // The first steps after a load run on code the page has not warmed yet (the long list's
      // load has run the table's code a hundred times over): not counted, for both sizes.
      const steps = [];
      for (let step = 0; step < WARM_STEPS + STEPS; step += 1) {
        steps.push(await page.evaluate(pagingStep, { pages10: Math.ceil(size / 10), pages50: Math.ceil(size / 50) }).catch((error) => {
          throw new Error(`${size}: ${error.message}`);
        }));
      }
      if (round === 0) continue;
      open[size].push(firstPage);
      whole[size].push(wholeList);
      paging[size].push(...steps.slice(WARM_STEPS));
    }
    if (round === 0) continue;
    say(`round ${round}: open ${SIZES.map((s) => `${s}: ${open[s].at(-1).toFixed(0)} ms`).join(', ')}; paging ${SIZES.map((s) => `${s}: ${median(paging[s].slice(-STEPS)).toFixed(1)} ms`).join(', ')}`);
  }
  const openRatio = median(open[10000]) / median(open[100]);
  const pagingRatio = median(paging[10000]) / median(paging[100]);
  say(`open to first page: 100 accounts ${median(open[100]).toFixed(0)} ms, 10,000 accounts ${median(open[10000]).toFixed(0)} ms (× ${openRatio.toFixed(2)})`);
  say(`paging step: 100 accounts ${median(paging[100]).toFixed(1)} ms, 10,000 accounts ${median(paging[10000]).toFixed(1)} ms (× ${pagingRatio.toFixed(2)})`);
  say(`(whole list loaded: 100 accounts ${median(whole[100]).toFixed(0)} ms, 10,000 accounts ${median(whole[10000]).toFixed(0)} ms)`);
  say(`ratio: ${Math.max(openRatio, pagingRatio).toFixed(2)}`);
  if (process.env.BENCH_OUT) appendFileSync(process.env.BENCH_OUT, `${lines.join('\n')}\n`);
}, { timeout: 1800000 });
