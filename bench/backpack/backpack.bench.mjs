// 2,000 own cats in the backpack, scrolled to the end page by page: the time from reaching the
// bottom to the next cards drawn, and DOM nodes and JS heap at 8 and 2,000 cards.
import { appendFileSync } from 'node:fs';
import { test, waitFor } from '../../frontend/tests/e2e/harness.mjs';

const CATS = 2000;
const CARD = '[data-testid="cat-card"]';
const lines = [];
const say = (line) => {
  lines.push(line);
  console.log(line);
};

async function measure(page, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const nodes = await page.evaluate(() => document.getElementsByTagName('*').length);
  return { heapMb: usedSize / 1048576, nodes };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

test('backpack paging to 2,000 cats', async (t) => {
  const { users } = t.fixtures;
  t.backend.seed({ cats: Array.from({ length: CATS }, (_, i) => ({ name: `Cat ${i}`, owner: users.alice.email, image: true })) });
  const { preference: page } = await t.shellWindows({
    storage: { access_token: t.backend.login(users.alice.email) },
    viewport: { width: 1280, height: 800 },
  });
  const cdp = await page.context().newCDPSession(page);
  await page.goto(t.url('/preference'));
  await page.evaluate(() => performance.setResourceTimingBufferSize(1000000));
  await page.locator('[data-testid="preference-sidebar"]').getByRole('button', { name: '背包列表' }).click();
  await page.locator(CARD).first().waitFor({ timeout: 60000 });
  // The window fills itself first; measure from a quiet list.
  await waitFor(async () => (await page.locator('[data-testid="cat-list-footer"]').textContent()) === '', { timeout: 60000 });
  const first = await measure(page, cdp);
  const startCards = await page.locator(CARD).count();
  say(`start: ${startCards} cards, ${first.nodes} DOM nodes, heap ${first.heapMb.toFixed(1)} MB`);

  const times = [];
  for (;;) {
    const ms = await page.evaluate(
      (sel) =>
        new Promise((resolve) => {
          const list = document.querySelector('[data-testid="cat-list"]');
          const before = document.querySelectorAll(sel).length;
          const footer = document.querySelector('[data-testid="cat-list-footer"]');
          if (!footer) return resolve(-1);
          const t0 = performance.now();
          list.scrollTo(0, list.scrollHeight);
          const check = () => {
            if (document.querySelectorAll(sel).length > before) resolve(performance.now() - t0);
            else if (performance.now() - t0 > 30000) resolve(-2);
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
      CARD,
    );
    if (ms < 0) break;
    times.push(ms);
  }
  const cards = await page.locator(CARD).count();
  const end = await measure(page, cdp);
  const growth = end.heapMb - first.heapMb;
  const images = t.backend.requestLog.filter((r) => r.path.startsWith('/static/cats/')).length;
  say(`end: ${cards} cards after ${times.length} pages, ${end.nodes} DOM nodes, heap ${end.heapMb.toFixed(1)} MB (growth ${growth.toFixed(1)} MB, target ≤ 30)`);
  say(`pictures requested: ${images}`);
  const early = median(times.slice(1, 11));
  const late = median(times.slice(-10));
  say(`page time: pages 2-11 median ${early.toFixed(1)} ms, last 10 median ${late.toFixed(1)} ms`);
  say(`ratio: ${(late / early).toFixed(2)}`);
  if (process.env.BENCH_OUT) appendFileSync(process.env.BENCH_OUT, `${lines.join('\n')}\n`);
}, { timeout: 900000 });
