// 2,000 own cats in the backpack, scrolled to the end page by page: the time from reaching the
// bottom to the next cards laid out, DOM nodes and JS heap at the start and at 2,000 cards, the
// pictures requested, and the main-thread time per task-poll answer at 8 and at 2,000 cards.
import { appendFileSync } from 'node:fs';
import { test, waitFor } from '../../frontend/tests/e2e/harness.mjs';

const CATS = Number(process.env.BACKPACK_BENCH_CATS || 2000);
const POLL_SAMPLES = Number(process.env.BACKPACK_BENCH_POLLS || 15);
const ROUNDS = Number(process.env.BACKPACK_BENCH_ROUNDS || 3);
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

const lastSeq = (t) => t.backend.requestLog.at(-1)?.seq ?? 0;

/** The preference page in a window of its own, logged in as Alice, on the backpack, filled. */
async function openBackpack(t) {
  const { preference: page, context } = await t.shellWindows({
    storage: { access_token: t.backend.login(t.fixtures.users.alice.email) },
    viewport: { width: 1280, height: 800 },
  });
  const cdp = await context.newCDPSession(page);
  // Every cat picture the page asks for (the fake back end logs only its API).
  const pictures = new Set();
  const open = new Set();
  page.on('request', (request) => {
    open.add(request);
    if (new URL(request.url()).pathname.startsWith('/static/cats/')) pictures.add(request.url());
  });
  for (const done of ['requestfinished', 'requestfailed']) page.on(done, (request) => open.delete(request));
  /** No request of the page open (the last page's pictures are in), and two frames drawn. */
  const quiet = async () => {
    await waitFor(() => open.size === 0, { message: 'the page quiet', timeout: 30000 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  };
  await page.goto(t.url('/preference'));
  await page.locator('[data-testid="preference-sidebar"]').getByRole('button', { name: '背包列表' }).click();
  await page.locator(CARD).first().waitFor({ timeout: 60000 });
  // The window fills itself first; measure from a quiet list.
  await waitFor(async () => (await page.locator('[data-testid="cat-list-footer"]').textContent().catch(() => '')) === '', {
    timeout: 60000,
  });
  return { page, context, cdp, pictures, quiet };
}

/** The ids of the cards that lie within two screens of the list's view at one of `positions`. */
function lazyView(page, positions) {
  return page.evaluate(
    ({ sel, positions }) => {
      const list = document.querySelector('[data-testid="cat-list"]');
      const view = list.getBoundingClientRect();
      const h = list.clientHeight;
      const near = [];
      const cards = document.querySelectorAll(sel);
      for (const card of cards) {
        const box = card.getBoundingClientRect();
        const top = box.top - view.top + list.scrollTop;
        const bottom = top + box.height;
        if (positions.some((at) => bottom >= at - 2 * h && top <= at + 3 * h)) near.push(card.dataset.catId);
      }
      return { near, cards: cards.length };
    },
    { sel: CARD, positions },
  );
}

/** A walk ordered for the desktop from a still-only cat's card: its task is what the poll answers. */
async function orderWalk(t, page, catId) {
  const before = t.backend.world.tasks.length;
  await page.locator(`[data-cat-id="${catId}"]`).getByRole('button', { name: '桌面显示' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await waitFor(() => t.backend.world.tasks.length > before, { message: 'the order', timeout: 30000 });
  await page.locator(`[data-cat-id="${catId}"] [data-testid="cat-task-bar"]`).waitFor({ state: 'attached', timeout: 30000 });
  return t.backend.world.tasks.at(-1);
}

/**
 * Runs `during` under a trace and answers the busy time (ms) of the page's main thread: its
 * top-level tasks, overlaps merged, with the script, style and layout inside them.
 */
async function mainThreadBusy(cdp, during) {
  const events = [];
  const collect = ({ value }) => events.push(...value);
  cdp.on('Tracing.dataCollected', collect);
  await cdp.send('Tracing.start', {
    categories: 'toplevel,devtools.timeline,blink,v8.execute',
    transferMode: 'ReportEvents',
  });
  try {
    await during();
  } finally {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await complete;
    cdp.off('Tracing.dataCollected', collect);
  }
  const mains = new Set(
    events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`),
  );
  const busy = new Map();
  const parts = new Map();
  for (const e of events) {
    const thread = `${e.pid}:${e.tid}`;
    if (e.ph !== 'X' || !mains.has(thread)) continue;
    if (e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask') {
      if (!busy.has(thread)) busy.set(thread, []);
      busy.get(thread).push([e.ts, e.ts + (e.dur ?? 0)]);
    }
    const part = { FunctionCall: 'script', EvaluateScript: 'script', UpdateLayoutTree: 'style', Layout: 'layout', Paint: 'paint' }[e.name];
    if (part) parts.set(`${thread}|${part}`, (parts.get(`${thread}|${part}`) ?? 0) + (e.dur ?? 0));
  }
  // The page's renderer is the busiest main thread (the other window's page stays blank).
  let best = { thread: null, us: 0 };
  for (const [thread, spans] of busy) {
    spans.sort((a, b) => a[0] - b[0]);
    let us = 0;
    let end = -Infinity;
    for (const [from, to] of spans) {
      if (to <= end) continue;
      us += to - Math.max(from, end);
      end = to;
    }
    if (us > best.us) best = { thread, us };
  }
  const partMs = (name) => (parts.get(`${best.thread}|${name}`) ?? 0) / 1000;
  return { ms: best.us / 1000, script: partMs('script'), style: partMs('style'), layout: partMs('layout'), paint: partMs('paint') };
}

/**
 * Main-thread time (ms) from a task-poll answer to its card redrawn, one per answer: each poll is
 * held until the task's progress has moved and the page watches for the new bar width. Answers
 * that overlapped another request of the page (the backpack's own refresh) are left out.
 */
async function pollCosts(t, page, cdp, task) {
  const costs = [];
  let overlapped = 0;
  for (let i = 0; costs.length < POLL_SAMPLES && i < POLL_SAMPLES * 4; i += 1) {
    t.backend.inject({ operation: 'listMyTasks', hold: true });
    await waitFor(() => t.backend.heldRequests().some((r) => r.operation === 'listMyTasks'), { message: 'a task poll', timeout: 30000 });
    Object.assign(task, { status: 'running', message: 'generating', progress: 2 + (i % 97) });
    await page.evaluate(
      ({ id, width }) => {
        window.__pollDrawn = new Promise((resolve) => {
          const bar = () => document.querySelector(`[data-cat-id="${id}"] [data-testid="cat-task-bar"]`);
          const timer = setTimeout(() => resolve(false), 30000);
          const seen = new MutationObserver(() => {
            if (bar()?.style.width !== width) return;
            seen.disconnect();
            clearTimeout(timer);
            // The frame that draws it, and the effects run after it.
            requestAnimationFrame(() => setTimeout(() => resolve(true), 0));
          });
          seen.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['style'] });
        });
      },
      { id: task.cat_id, width: `${task.progress}%` },
    );
    const mark = lastSeq(t);
    let drawn;
    const cost = await mainThreadBusy(cdp, async () => {
      t.backend.releaseHeld();
      drawn = await page.evaluate(() => window.__pollDrawn);
    });
    if (drawn !== true) throw new Error(`the bar did not reach ${task.progress}%`);
    // The first answers come with the order's own refreshes: warm-up.
    if (i < 2) continue;
    if (t.backend.requests({ since: mark }).some((r) => r.operation !== 'listMyTasks')) {
      overlapped += 1;
      continue;
    }
    costs.push(cost);
  }
  const parts = ['script', 'style', 'layout', 'paint'].map((name) => `${name} ${median(costs.map((c) => c[name])).toFixed(1)}`).join(', ');
  return { ms: median(costs.map((c) => c.ms)), parts, samples: costs.length, overlapped };
}

/** Scrolls the list to its end page by page; the time of each page and the view's positions. */
async function pageToTheEnd(page, quiet) {
  const times = [];
  const visited = [0];
  for (;;) {
    // Each page from a settled list: the pictures of the one before are not loading meanwhile.
    await quiet();
    const result = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const list = document.querySelector('[data-testid="cat-list"]');
          const grid = list.firstElementChild;
          const cards = () => grid.querySelectorAll('[data-testid="cat-card"]').length;
          const before = cards();
          if (!document.querySelector('[data-testid="cat-list-footer"]')) return resolve(null);
          const t0 = performance.now();
          const timer = setTimeout(() => resolve(null), 30000);
          // Timed when the new cards are in and laid out (reading the height lays them out), not
          // at the next animation frame, whose 16 ms steps would be most of the figure.
          const added = new MutationObserver(() => {
            if (cards() <= before) return;
            void list.scrollHeight;
            added.disconnect();
            clearTimeout(timer);
            resolve({ ms: performance.now() - t0, at: at });
          });
          added.observe(grid, { childList: true, subtree: true });
          list.scrollTo(0, list.scrollHeight);
          const at = list.scrollTop;
        }),
    );
    if (!result) break;
    times.push(result.ms);
    visited.push(result.at);
  }
  return { times, visited };
}

test('backpack paging to 2,000 cats', async (t) => {
  const { users, cats } = t.fixtures;
  const email = users.alice.email;

  // Alice's 4 own cats, two more and the 2 default cats: 8 cards.
  t.backend.seed({ cats: [0, 1].map((i) => ({ name: `Small ${i}`, owner: email, image: true })) });
  let smallPoll;
  {
    const small = await openBackpack(t);
    const count = await small.page.locator(CARD).count();
    const poll = await pollCosts(t, small.page, small.cdp, await orderWalk(t, small.page, cats.pudding));
    say(`task poll at ${count} cards: median ${poll.ms.toFixed(2)} ms main thread per answer (${poll.parts}; ${poll.samples} answers, ${poll.overlapped} left out)`);
    t.backend.advanceTasks({ toEnd: true });
    await small.context.close();
    smallPoll = poll.ms;
  }

  t.backend.seed({ cats: Array.from({ length: CATS - 2 }, (_, i) => ({ name: `Cat ${i}`, owner: email, image: true })) });
  const ratios = [];
  for (let round = 1; round <= ROUNDS; round += 1) {
    const { page, context, cdp, pictures, quiet } = await openBackpack(t);
    const first = round === 1 ? await measure(page, cdp) : null;
    if (first) {
      const start = await lazyView(page, [0]);
      say(`start: ${start.cards} cards, ${first.nodes} DOM nodes, heap ${first.heapMb.toFixed(1)} MB; ${pictures.size} pictures requested, ${start.near.length} cards within two screens`);
    }
    // Warm-up: the first screen's pictures decoded, garbage collected, the page idle.
    await page.evaluate(() => Promise.all([...document.images].map((img) => img.decode().catch(() => undefined))));
    await cdp.send('HeapProfiler.collectGarbage');
    await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve, { timeout: 2000 })));
    const { times, visited } = await pageToTheEnd(page, quiet);
    const early = median(times.slice(1, 11));
    const late = median(times.slice(-10));
    ratios.push(late / early);
    if (process.env.BACKPACK_BENCH_TIMES) say(`page times: ${times.map((x) => x.toFixed(0)).join(' ')}`);
    say(`round ${round}: page time pages 2-11 median ${early.toFixed(1)} ms, last 10 median ${late.toFixed(1)} ms (${(late / early).toFixed(2)})`);
    if (!first) {
      await context.close();
      continue;
    }
    const cards = await page.locator(CARD).count();
    const end = await measure(page, cdp);
    const growth = end.heapMb - first.heapMb;
    say(`end: ${cards} cards after ${times.length} pages, ${end.nodes} DOM nodes, heap ${end.heapMb.toFixed(1)} MB (growth ${growth.toFixed(1)} MB, target ≤ 30)`);
    // Lazy pictures: only cards that came within two screens of the view on the way down.
    const { near } = await lazyView(page, visited);
    const nearSet = new Set(near);
    const asked = [...pictures].map((url) => /\/static\/cats\/([^/]+)\//.exec(url)[1]);
    const outside = asked.filter((id) => !nearSet.has(id)).length;
    say(`pictures requested: ${pictures.size} of ${cards} cards; ${near.length} cards came within two screens of the view, ${outside} pictures requested outside them (target 0)`);

    // The lowest card of a seeded cat (a still only; Alice's own cats come last).
    const lastCat = await page.evaluate(
      (sel) => [...document.querySelectorAll(sel)].filter((c) => c.textContent.includes('Cat ')).at(-1).dataset.catId,
      CARD,
    );
    const poll = await pollCosts(t, page, cdp, await orderWalk(t, page, lastCat));
    say(`task poll at ${cards} cards: median ${poll.ms.toFixed(2)} ms main thread per answer (${poll.parts}; ${poll.samples} answers, ${poll.overlapped} left out)`);
    say(`task poll ratio 2,000 / 8 cards: ${(poll.ms / smallPoll).toFixed(2)} (target ≤ 1.5)`);
    // The next rounds page without a running task (no 8 s refresh of the list meanwhile).
    t.backend.advanceTasks({ toEnd: true });
    await context.close();
  }
  say(`ratio: ${median(ratios).toFixed(2)}`);
  if (process.env.BENCH_OUT) appendFileSync(process.env.BENCH_OUT, `${lines.join('\n')}\n`);
}, { timeout: 900000 });
