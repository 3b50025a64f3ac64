// The built cat page in window "main" of the shell stand-in, against the fake back end: the
// cute animation's unlock (credit check, order, 402, 409, other errors, polling until it
// arrives), dragging at two device pixel ratios, hide on hover, and how it looks.
import { test, assert, waitFor, requestsTo, answersTaken, runClockUntil } from '../../../../tests/e2e/harness.mjs';
import { BLANK_PATH } from '../../../../tests/e2e/static-server.mjs';

const TOAST = '[data-purrbox-notify-root] output';
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });

const state = (page) => page.locator('[data-testid="desktop-cat-page"]').getAttribute('data-cat-state');
const bubble = (page) => page.locator('[data-testid="desktop-cat-page"] .z-10').textContent({ timeout: 1000 }).catch(() => null);
const orders = (t) => t.backend.requestLog.filter((r) => r.operation === 'animateCat');
const polls = (t) => t.backend.requestLog.filter((r) => r.operation === 'getCatById');

/** The page records every state and bubble it shows: a short state may come and go between probes. */
const watchCat = (page) =>
  page.evaluate(() => {
    const root = document.querySelector('[data-testid="desktop-cat-page"]');
    const seen = (window.__catSeen = { states: [], bubbles: [] });
    new MutationObserver(() => {
      seen.states.push(root.getAttribute('data-cat-state'));
      const text = root.querySelector('.z-10')?.textContent;
      if (text) seen.bubbles.push(text);
    }).observe(root, { attributes: true, childList: true, subtree: true, characterData: true });
  });

/** Right click on the cat; the stand-in answers the popup with `item`. */
async function chooseInCatMenu(page, model, item) {
  model.onPopup = () => item;
  await page.mouse.click(160, 200, { button: 'right' });
}

test('unlock with enough credits: one order per confirmation, polls every 3 s, stores and shows the animation', async (t) => {
  const { alice } = t.fixtures.users;
  const { pudding } = t.fixtures.cats;
  const { main: page, shell } = await t.shellWindows({ storage: { access_token: t.backend.login(alice.email) }, shell: { fixtures: settingsFile({ desktopCatId: pudding }) }, clock: true });
  const model = shell.model;
  const answers = answersTaken(page, `/api/v1/cats/${pudding}`);
  await page.goto(t.url('/'));
  await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
  await waitFor(() => requestsTo(t, '/api/v1/credits/me').length > 0 && model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'credits and settings' });
  // The page's own queries: the main cat (not shown) and the credits, nothing polled yet.
  await waitFor(() => requestsTo(t, '/api/v1/cats/main', 'GET').length === 1, { message: 'the main cat' });
  assert.match(requestsTo(t, '/api/v1/cats/main')[0].headers.authorization, /^Bearer /);
  assert.equal(polls(t).length, 0);

  await chooseInCatMenu(page, model, 'cute');
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  assert.equal(await state(page), 'idle', 'the dialog opens in place of the cute state');
  assert.equal(await dialog.locator('.animal-title, [id$="-title"]').first().innerText(), '解锁撒娇');
  assert.equal(await dialog.locator('p').innerText(), '确认花费 100 积分解锁撒娇？（先生成动作静图，再生成动图）');
  assert.equal(await dialog.locator('p b').innerText(), '100');
  assert.deepEqual(await dialog.getByRole('radio').evaluateAll((els) => els.map((e) => e.closest('label').innerText.trim())), ['可爱', '冷酷', '害羞', '慵懒', '调皮']);
  assert.equal(await dialog.getByRole('radio', { name: '可爱' }).isChecked(), true);
  await dialog.getByText('害羞').click();

  // Held by the server: a double click and Enter on the loading button send nothing more.
  const hold = t.backend.inject({ operation: 'animateCat', hold: true });
  const confirm = dialog.getByRole('button', { name: '确认支付' });
  // Two clicks in one task, before React draws the loading state, and then real presses.
  await confirm.evaluate((button) => {
    button.click();
    button.click();
  });
  await confirm.dblclick({ force: true });
  await confirm.press('Enter').catch(() => {});
  await confirm.click({ force: true }).catch(() => {});
  await waitFor(() => orders(t).length === 1, { message: 'the order' });
  assert.equal(await dialog.getByRole('button', { name: '取消' }).isDisabled(), true);
  await page.keyboard.press('Escape');
  assert.equal(await dialog.isVisible(), true, 'no closing while the order is sent');
  const creditsBefore = requestsTo(t, '/api/v1/credits/me').length;
  t.backend.releaseHeld(hold);

  await page.locator(TOAST).filter({ hasText: '动图生成中' }).waitFor();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(orders(t).length, 1);
  assert.deepEqual(orders(t)[0].body, { action: 'cute', cute_style: 'shy' });
  assert.equal(orders(t)[0].path, `/api/v1/cats/${pudding}/animate`);
  await waitFor(() => requestsTo(t, '/api/v1/credits/me').length > creditsBefore, { message: 'credits fetched again' });

  // Asked at once, then every 3 s; the cat keeps its state meanwhile. The clock stands still
  // from here on and moves only when told.
  await waitFor(() => polls(t).length >= 1, { message: 'the first poll' });
  // On a slow machine the page's clock can pass the chosen moment before the pause arrives;
  // then choose again.
  for (let attempt = 0; ; attempt += 1) {
    try {
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 500);
      break;
    } catch (error) {
      if (attempt >= 5 || !/past/.test(String(error))) throw error;
    }
  }
  await waitFor(async () => {
    if (polls(t).length < 2) await page.clock.runFor(100);
    return polls(t).length === 2;
  }, { message: () => `the second poll (${polls(t).length} seen)` });
  for (const n of [3, 4]) {
    // The 3 s count from when the page took the last answer: on a loaded machine that can
    // come later than the request, so wait for it before the clock moves.
    await waitFor(async () => (await answers()) === n - 1, { message: `answer ${n - 1} taken` });
    await page.clock.runFor(2900);
    await page.waitForTimeout(200);
    assert.equal(polls(t).length, n - 1, 'not before 3 s');
    await runClockUntil(page, () => polls(t).length === n, { most: 600, message: `poll ${n}` });
    assert.equal(await state(page), 'idle');
  }
  assert.equal(polls(t)[0].path, `/api/v1/cats/${pudding}`);
  t.backend.advanceTasks({ toEnd: true });
  await page.clock.runFor(3000);
  const stored = await waitFor(async () => {
    await page.clock.runFor(1); // the query cache tells its observers on a timer
    return model.storeFile('pet-settings.json')?.settings?.desktopCatCuteGifUrl;
  }, { message: 'the cute animation stored' });
  assert.match(stored, /^http:\/\/127\.0\.0\.1:\d+\/static\//);
  await waitFor(async () => {
    await page.clock.runFor(1);
    return (await state(page)) === 'cute';
  }, { message: 'the cute state' });
  assert.equal(await page.locator('[data-testid="desktop-cat-page"] img').getAttribute('src'), stored);
  assert.ok(['喵呜~', '蹭蹭主人', '再理理我'].includes(await bubble(page)));
  const after = polls(t).length;
  await page.clock.runFor(9000);
  assert.equal(polls(t).length, after, 'polling has stopped');
  // From now on "撒娇" just shows the cute state.
  await chooseInCatMenu(page, model, 'cute');
  await page.clock.runFor(100);
  assert.equal(await page.getByRole('dialog').count(), 0);
  assert.deepEqual(t.logs().filter((l) => l.includes('pageerror')), []);
});

test('unlock with too few credits: no request, the toast, the preference window', async (t) => {
  const { carol } = t.fixtures.users;
  const { main: page, shell } = await t.shellWindows({ storage: { access_token: t.backend.login(carol.email) }, shell: { fixtures: settingsFile({ desktopCatId: t.fixtures.cats.pepper }) } });
  const model = shell.model;
  await page.goto(t.url('/'));
  await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
  await waitFor(() => requestsTo(t, '/api/v1/credits/me').some((r) => r.status === 200), { message: 'credits' });
  // The answer has reached the page (its body read) and the page has drawn once since.
  await waitFor(() => page.evaluate(() => performance.getEntriesByType('resource').some((e) => e.name.includes('/api/v1/credits/me') && e.responseEnd > 0)), { message: 'the credits in the page' });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  assert.equal(model.window('preference').visible, false);
  await chooseInCatMenu(page, model, 'cute');
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await page.locator(TOAST).filter({ hasText: '积分不足，请先充值或单次购买' }).waitFor();
  await waitFor(() => model.window('preference').visible, { message: 'the preference window shown' });
  assert.equal(await page.getByRole('dialog').count(), 0);
  assert.equal(orders(t).length, 0);
});

test('a GIF cost that is negative or no number counts as missing: 100, so a balance of 0 orders nothing', async (t) => {
  const { carol } = t.fixtures.users;
  const { main: page, shell } = await t.shellWindows({ storage: { access_token: t.backend.login(carol.email) }, shell: { fixtures: settingsFile({ desktopCatId: t.fixtures.cats.pepper }) } });
  const model = shell.model;
  const cases = [
    ['a negative cost', { body: { credits: 0, gif_cost: -5 } }],
    ['an endless cost', { body: '{"credits":0,"gif_cost":1e999}', contentType: 'application/json' }],
  ];
  for (const [what, answer] of cases) {
    t.backend.clearInjections();
    t.backend.inject({ operation: 'getMyCredits', status: 200, times: 0, ...answer });
    const asked = requestsTo(t, '/api/v1/credits/me').length;
    await page.goto(t.url('/'));
    await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
    await waitFor(() => requestsTo(t, '/api/v1/credits/me').length > asked && model.listenerCount('main', 'pet-settings-changed') > 0, { message: `${what}: credits and settings` });
    await waitFor(() => page.evaluate(() => performance.getEntriesByType('resource').some((e) => e.name.includes('/api/v1/credits/me') && e.responseEnd > 0)), { message: 'the credits in the page' });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    await chooseInCatMenu(page, model, 'cute');
    const dialog = page.getByRole('dialog');
    assert.equal(await dialog.locator('p b').innerText(), '100', what);
    await dialog.getByRole('button', { name: '确认支付' }).click();
    await page.locator(TOAST).filter({ hasText: '积分不足，请先充值或单次购买' }).waitFor();
  }
  assert.equal(orders(t).length, 0);
});

const answers = [
  { status: 402, detail: { error: 'INSUFFICIENT_CREDITS', params: {} }, toast: ['error', '积分不足，请先充值或单次购买'], dialog: false, preference: true, polls: false },
  { status: 409, detail: { error: 'ANIMATION_IN_PROGRESS', params: { action: 'cute' } }, toast: ['success', '动图生成中'], dialog: false, preference: false, polls: true },
  { status: 500, detail: 'boom', toast: ['error', null], dialog: true, preference: false, polls: false },
];
for (const answer of answers) {
  test(`unlock answered ${answer.status}`, async (t) => {
    const { alice } = t.fixtures.users;
    const { main: page, shell } = await t.shellWindows({ storage: { access_token: t.backend.login(alice.email) }, shell: { fixtures: settingsFile({ desktopCatId: t.fixtures.cats.pudding }) } });
    const model = shell.model;
    await page.goto(t.url('/'));
    await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
    await waitFor(() => model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'settings' });
    t.backend.inject({ operation: 'animateCat', status: answer.status, detail: answer.detail });
    await chooseInCatMenu(page, model, 'cute');
    const dialog = page.getByRole('dialog');
    await dialog.getByText('调皮').click();
    await dialog.getByRole('button', { name: '确认支付' }).click();
    const toast = page.locator(TOAST).first();
    await toast.waitFor();
    assert.equal(await toast.getAttribute('data-notice-type'), answer.toast[0]);
    if (answer.toast[1]) assert.equal((await toast.innerText()).trim(), answer.toast[1]);
    const settled = async () => ({ dialog: (await dialog.count()) === 1, preference: model.window('preference').visible });
    await waitFor(async () => {
      const now = await settled();
      return now.dialog === answer.dialog && now.preference === answer.preference;
    }, { message: async () => `dialog ${answer.dialog}, preference ${answer.preference}; seen ${JSON.stringify(await settled())}` });
    assert.equal(orders(t).length, 1);
    if (answer.dialog) {
      // Ready for another try, with the chosen style.
      assert.equal(await dialog.getByRole('radio', { name: '调皮' }).isChecked(), true);
      assert.equal(await dialog.getByRole('button', { name: '取消' }).isEnabled(), true);
      await dialog.getByRole('button', { name: '确认支付' }).click();
      await page.locator(TOAST).filter({ hasText: '动图生成中' }).waitFor();
      assert.equal(orders(t).length, 2);
      assert.equal(orders(t)[1].status, 200);
    } else if (answer.polls) {
      await waitFor(() => polls(t).length > 0, { message: 'polling' });
    } else {
      await page.waitForTimeout(500);
      assert.equal(polls(t).length, 0);
    }
  });
}

test('the paid wait ends only with a URL text in the awaited cat\'s record', async (t) => {
  const { alice } = t.fixtures.users;
  const { pudding, cocoa } = t.fixtures.cats;
  const { main: page, shell } = await t.shellWindows({ storage: { access_token: t.backend.login(alice.email) }, shell: { fixtures: settingsFile({ desktopCatId: pudding }) }, clock: true });
  const model = shell.model;
  await page.goto(t.url('/'));
  await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
  await waitFor(() => model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'settings' });
  // The page's clock runs on; each probe below moves it on by a poll interval as well.
  const nextPoll = () => page.clock.runFor(3000);
  // Malformed answers first, then another cat's record with a URL; the world's own answer last.
  const cat = (id, gif_cute_url) => ({ id, name: 'Pudding', is_public: false, image_url: null, gif_url: null, image_cute_url: null, gif_cute_url, gif_sleep_url: null });
  const wrong = [cat(pudding, true), cat(pudding, {}), cat(pudding, 7), cat(cocoa, 'http://127.0.0.1:1/static/other-cute.gif')];
  for (const body of wrong) t.backend.inject({ operation: 'getCatById', status: 200, body });
  t.backend.inject({ operation: 'animateCat', status: 409, detail: { error: 'ANIMATION_IN_PROGRESS', params: { action: 'cute' } } });
  await chooseInCatMenu(page, model, 'cute');
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await page.locator(TOAST).filter({ hasText: '动图生成中' }).waitFor();
  const storedCute = () => model.storeFile('pet-settings.json')?.settings?.desktopCatCuteGifUrl;
  // Each wrong answer is followed by another poll; nothing is stored meanwhile.
  await waitFor(async () => {
    if (polls(t).length <= wrong.length) await nextPoll();
    return polls(t).length > wrong.length;
  }, {
    timeout: 60000,
    message: () => `a poll after the ${wrong.length} wrong answers (polls: ${polls(t).map((p) => p.status).join(', ')})`,
  });
  assert.deepEqual(polls(t).slice(0, wrong.length).map((p) => p.injected !== null), wrong.map(() => true));
  assert.ok(!storedCute(), `stored ${JSON.stringify(storedCute())} from a wrong answer`);
  assert.equal(await state(page), 'idle');
  // Pudding has no cute animation in the world yet: the order 409 stood for a running one.
  await watchCat(page);
  t.backend.world.cats.get(pudding).cute = true;
  const stored = await waitFor(async () => {
    await nextPoll();
    return storedCute();
  }, { timeout: 30000, message: () => `the URL stored (polls: ${polls(t).length})` });
  assert.match(stored, new RegExp(`/static/cats/${pudding}/cute\\.gif`));
  // The polls above move the clock on by seconds, so the cute state may already have ended.
  await waitFor(async () => {
    await page.clock.runFor(1);
    return page.evaluate(() => window.__catSeen.states.includes('cute'));
  }, { message: 'the cute state' });
  const after = polls(t).length;
  await page.clock.runFor(9000);
  assert.equal(polls(t).length, after, 'polling has stopped');
});

for (const ratio of [1, 1.5]) {
  test(`a drag at device pixel ratio ${ratio} moves the window in physical pixels and stores where it was left`, async (t) => {
    const { shell, main: page } = await t.shellWindows({
      contextOptions: { deviceScaleFactor: ratio },
      viewport: { width: 320, height: 320 },
      shell: { fixtures: settingsFile({ position: { x: 400, y: 300 } }) },
    });
    const model = shell.model;
    model.fixtures.monitors[0].scaleFactor = ratio;
    for (const w of model.fixtures.windows) w.scaleFactor = ratio;
    await page.goto(t.url('/'));
    await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
    await waitFor(() => model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'settings' });
    assert.equal(await page.evaluate(() => window.devicePixelRatio), ratio);
    const start = { ...model.window('main').position };
    assert.deepEqual(start, { x: 400, y: 300 });
    await page.mouse.move(100, 100);
    await page.mouse.down();
    await page.mouse.move(150, 125, { steps: 3 });
    await page.mouse.move(200, 150, { steps: 3 });
    const expected = { x: start.x + 100 * ratio, y: start.y + 50 * ratio };
    await waitFor(() => model.window('main').position.x === expected.x, { message: 'the window follows' });
    assert.deepEqual(model.window('main').position, expected);
    assert.deepEqual(model.storeFile('pet-settings.json').settings.position, { x: 400, y: 300 }, 'nothing stored during the drag');
    await page.mouse.up();
    await waitFor(() => model.storeFile('pet-settings.json').settings.position?.x === expected.x, { message: 'stored' });
    assert.deepEqual(model.storeFile('pet-settings.json').settings.position, expected);
    assert.equal(await state(page), 'idle', 'a drag does not greet');
    // A press that stays within 5 page pixels greets. The greeting lasts 1.2 s, shorter than a
    // slow machine may take between two probes, so the page itself records what it shows.
    await watchCat(page);
    await page.mouse.move(100, 100);
    await page.mouse.down();
    await page.mouse.move(103, 104);
    await page.mouse.up();
    const seen = await waitFor(
      () => page.evaluate(() => (window.__catSeen.states.includes('greet') && window.__catSeen.bubbles.length ? window.__catSeen : null)),
      { timeout: 10000, message: 'greet' },
    );
    assert.ok(seen.bubbles.some((text) => ['喵！', '主人好~', '见到你啦'].includes(text)), seen.bubbles.join(', '));
  });
}

test('hide on hover with a delay fades the cat out and lets input through; leaving shows it', async (t) => {
  const { shell, main: page } = await t.shellWindows({
    viewport: { width: 320, height: 320 },
    shell: { fixtures: { ...settingsFile({ hideOnHover: true, hideOnHoverDelay: 1 }), cursor: { x: 10, y: 10 } } },
  });
  const model = shell.model;
  await page.goto(t.url('/'));
  const root = page.locator('[data-testid="desktop-cat-page"]');
  await root.locator('img').waitFor();
  await waitFor(() => model.calls('plugin:window|cursor_position', 'main').length > 2, { message: 'hover checks' });
  // The page notes when the cat fades; the pointer moves in after that note is armed.
  await root.evaluate((e) => {
    window.__fadedAt = null;
    new MutationObserver(() => {
      if (e.style.opacity === '0' && window.__fadedAt === null) window.__fadedAt = Date.now();
    }).observe(e, { attributes: true, attributeFilter: ['style'] });
  });
  const { x, y } = model.window('main').position;
  const movedAt = Date.now();
  model.fixtures.cursor = { x: x + 100, y: y + 100 };
  const fadedAt = await waitFor(() => page.evaluate(() => window.__fadedAt), { message: 'the cat hidden' });
  assert.ok(fadedAt - movedAt >= 1000, `hidden ${fadedAt - movedAt} ms after the pointer came in, before the 1 s delay`);
  assert.equal(await root.locator('img').count(), 0, 'no animation while hidden');
  assert.equal(model.window('main').ignoreCursorEvents, true);
  model.fixtures.cursor = { x: 10, y: 10 };
  await waitFor(async () => (await root.evaluate((e) => e.style.opacity)) === '1', { message: 'shown again' });
  assert.equal(model.window('main').ignoreCursorEvents, false);
  // The checks run 50 ms apart, each after the last answer: never a busy loop.
  const calls = () => model.calls('plugin:window|cursor_position', 'main').length;
  const before = calls();
  const start = Date.now();
  await waitFor(() => calls() >= before + 10, { message: () => `10 more hover checks (${calls() - before} seen)` });
  const perSecond = ((calls() - before) * 1000) / (Date.now() - start);
  assert.ok(perSecond <= 21, `${perSecond.toFixed(1)} checks a second`);
});

/** Alpha of three corners (nothing there) and of the middle (the cat) of a screenshot of the page. */
async function drawnAlphas(page, file) {
  const shot = await page.screenshot({ path: file, omitBackground: true });
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${b64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const at = (x, y) => g.getImageData(x, y, 1, 1).data[3];
    return [at(1, 1), at(image.width - 2, 1), at(1, image.height - 2), at(image.width / 2, image.height / 2)];
  }, shot.toString('base64'));
}

test("the document draws the cat before the app starts; the page's picture takes its place", async (t) => {
  const { main: page, preference } = await t.shellWindows({ viewport: { width: 320, height: 320 } });
  const walkPath = '/static/cats/00000000-0000-0000-0000-000000000001/walk.gif';
  const looks = (selector) =>
    page.evaluate((sel) => {
      const img = document.querySelector(sel);
      const r = img.getBoundingClientRect();
      const s = getComputedStyle(img);
      return { src: img.src, rect: [r.x, r.y, r.width, r.height], filter: s.filter, fit: s.objectFit, pointer: s.pointerEvents, failed: img.hasAttribute('data-failed') };
    }, selector);
  for (const backEnd of [true, false]) {
    // The app's script waits until the test has looked at the document's own picture.
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route(/\/assets\/app-[\w-]+\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    if (!backEnd) await page.route((url) => url.pathname === walkPath, (route) => route.abort());
    await page.goto(t.url('/'));
    await page.waitForFunction(() => {
      const img = document.getElementById('first-cat-picture');
      return img && img.complete && img.naturalWidth > 0;
    });
    assert.equal(await page.locator('#root').innerHTML(), '', 'the app has not started');
    assert.deepEqual(await page.evaluate(() => [...document.body.children].map((el) => el.id)), ['first-cat-picture', 'root'], 'its script is gone');
    const first = await looks('#first-cat-picture');
    if (backEnd) assert.equal(first.src, `${t.backend.origin}${walkPath}`);
    else assert.match(first.src, /\/assets\/cat-walk-[\w-]+\.gif$/);
    assert.equal(first.failed, !backEnd);
    assert.deepEqual(first.rect, [0, 0, 320, 320]);
    const alphas = await drawnAlphas(page, `${t.env.shotsDir}/cat-page-first-picture-${backEnd ? 'served' : 'embedded'}.png`);
    assert.deepEqual(alphas, [0, 0, 0, 255], 'the cat drawn on a transparent window');
    if (!backEnd) await t.assertAccessible(page);

    release();
    await page.waitForFunction(() => {
      const img = document.querySelector('[data-testid="desktop-cat-page"] img');
      return !document.getElementById('first-cat-picture') && img && img.complete && img.naturalWidth > 0;
    });
    const own = await looks('[data-testid="desktop-cat-page"] img');
    assert.deepEqual({ ...own, failed: false }, { ...first, failed: false }, `the same cat in the same place (${backEnd ? 'served' : 'embedded'})`);
    assert.equal(await page.locator('img').count(), 1);
    await page.unrouteAll({ behavior: 'wait' });
  }
  // Another window's document makes no cat.
  await preference.goto(t.url('/preference'));
  await preference.locator('#root > *').first().waitFor({ state: 'attached' });
  assert.equal(await preference.locator('#first-cat-picture').count(), 0);
});

test('the cat page draws the cat on a transparent background', async (t) => {
  const { main: page } = await t.shellWindows({ viewport: { width: 320, height: 320 } });
  await page.goto(t.url('/'));
  const img = page.locator('[data-testid="desktop-cat-page"] img');
  await img.waitFor();
  await page.waitForFunction(() => {
    const i = document.querySelector('[data-testid="desktop-cat-page"] img');
    return i && i.complete && i.naturalWidth > 0;
  });
  const file = `${t.env.shotsDir}/cat-page.png`;
  const alphas = await drawnAlphas(page, file);
  assert.deepEqual(alphas.slice(0, 3), [0, 0, 0], 'transparent corners');
  assert.equal(alphas[3], 255, 'the cat is opaque');
  const corners = await page.evaluate(() => {
    const style = (el) => getComputedStyle(el).backgroundColor;
    return [style(document.documentElement), style(document.body), style(document.getElementById('root')), style(document.querySelector('[data-testid="desktop-cat-page"]'))];
  });
  assert.deepEqual(corners, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
  assert.equal(await page.evaluate(() => document.body.classList.contains('pet-window')), true);
  console.log(`     screenshot: ${file}`);
});

test('"撒娇" opens the unlock dialog only for an own cat without cute animation while logged in; its cost and style', async (t) => {
  const { alice } = t.fixtures.users;
  const { pudding } = t.fixtures.cats;
  const { main: page, preference, shell } = await t.shellWindows({ shell: { fixtures: settingsFile({ desktopCatId: pudding }) } });
  const model = shell.model;
  const ready = async () => {
    await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
    await waitFor(() => model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'settings' });
  };
  const cuteWithoutDialog = async (what) => {
    await chooseInCatMenu(page, model, 'cute');
    await waitFor(async () => (await state(page)) === 'cute', { message: `cute state ${what}` });
    assert.equal(await page.getByRole('dialog').count(), 0, what);
  };
  // The cat window's own size: the dialog's body scrolls there.
  await page.setViewportSize({ width: 320, height: 320 });
  await page.goto(t.url('/'));
  await ready();
  await cuteWithoutDialog('when logged out');

  // Logged in, the credits not there yet: the dialog says 100 and the order goes out.
  t.backend.seed({ prices: { gif_cost: 120 } });
  // Every credits request is held: the page may ask once more before the reload, when a
  // render of its own reads the stored token.
  const held = t.backend.inject({ operation: 'getMyCredits', hold: true, times: 0 });
  await page.evaluate((token) => localStorage.setItem('access_token', token), t.backend.login(alice.email));
  await page.reload();
  await ready();
  await chooseInCatMenu(page, model, 'cute');
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  assert.equal(await dialog.locator('p b').innerText(), '100');
  // The first choice takes the focus without scrolling the cost out of sight.
  await waitFor(() => page.evaluate(() => document.activeElement?.getAttribute('type') === 'radio'), { message: 'focus on the first style' });
  const view = await dialog.locator('p').evaluate((p) => {
    let body = p.parentElement;
    while (body && getComputedStyle(body).overflowY !== 'auto' && getComputedStyle(body).overflowY !== 'scroll') body = body.parentElement;
    const inner = p.getBoundingClientRect();
    const outer = body.getBoundingClientRect();
    return { scrolls: body.scrollHeight > body.clientHeight, top: body.scrollTop, visible: inner.top >= outer.top && inner.top < outer.bottom };
  });
  assert.deepEqual(view, { scrolls: true, top: 0, visible: true });
  await dialog.getByText('冷酷').click();
  await dialog.getByRole('button', { name: '取消' }).click();
  await dialog.waitFor({ state: 'detached' });
  t.backend.clearInjections();
  t.backend.releaseHeld(held);
  await waitFor(() => requestsTo(t, '/api/v1/credits/me').some((r) => r.status === 200), { message: 'credits' });

  // Opened again: the cost of the summary, and the style back at "可爱".
  await chooseInCatMenu(page, model, 'cute');
  await dialog.waitFor();
  await waitFor(async () => (await dialog.locator('p b').innerText()) === '120', { message: 'cost 120' });
  assert.equal(await dialog.locator('p').innerText(), '确认花费 120 积分解锁撒娇？（先生成动作静图，再生成动图）');
  assert.equal(await dialog.getByRole('radio', { name: '可爱' }).isChecked(), true);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  assert.equal(orders(t).length, 0);

  // A built-in cat, then an own cat whose cute animation is stored: no dialog.
  await preference.goto(t.url(BLANK_PATH));
  const emit = (patch) =>
    preference.evaluate((payload) => window.__PURRBOX_SHELL__.invoke('plugin:event|emit', { event: 'pet-settings-changed', payload }), {
      ...model.storeFile('pet-settings.json')?.settings,
      ...patch,
    });
  // The picture element is drawn anew for another cat: the broadcast has reached the page.
  const markPicture = () => page.locator('[data-testid="desktop-cat-page"] img').evaluate((img) => { img.dataset.before = '1'; });
  const pictureRedrawn = () => waitFor(() => page.evaluate(() => {
    const img = document.querySelector('[data-testid="desktop-cat-page"] img');
    return !!img && img.dataset.before === undefined;
  }), { message: 'the cat drawn anew' });
  await markPicture();
  await emit({ desktopCatId: t.fixtures.builtInCats.mochi });
  await pictureRedrawn();
  await cuteWithoutDialog('with a built-in cat');
  const cute = t.url('/no-such-cute.gif');
  // Back at rest first, so that only the broadcast draws the picture anew.
  await waitFor(async () => (await state(page)) === 'idle', { message: 'idle again' });
  await markPicture();
  await emit({ desktopCatId: pudding, desktopCatCuteGifUrl: cute });
  await pictureRedrawn();
  await cuteWithoutDialog('with a stored cute animation');
  // The stored picture failed to load: the local animation stands in.
  await waitFor(async () => /cat-walk/.test(await page.locator('[data-testid="desktop-cat-page"] img').getAttribute('src')), { message: 'the local animation' });
});

test('the unlock dialog in both languages: the window grows round the cat to hold it, and only the dialog covers the desktop', async (t) => {
  const { carol } = t.fixtures.users;
  const texts = {
    'zh-CN': ['解锁撒娇', '确认花费 100 积分解锁撒娇？（先生成动作静图，再生成动图）', '取消'],
    en: ['Unlock cute', 'Spend 100 credits to unlock cute? (action still first, then GIF)', 'Cancel'],
  };
  for (const [language, [title, spend, cancel]] of Object.entries(texts)) {
    // The page as the grown window shows it: the stand-in does not resize the page itself.
    const { main: page, shell } = await t.shellWindows({
      viewport: { width: 392, height: 480 },
      storage: { access_token: t.backend.login(carol.email) },
      shell: { fixtures: settingsFile({ desktopCatId: t.fixtures.cats.pepper, language }) },
    });
    const model = shell.model;
    await page.goto(t.url('/'));
    await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
    await waitFor(() => requestsTo(t, '/api/v1/credits/me').length > 0 && model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'credits and settings' });
    const home = { ...model.window('main').position, ...model.window('main').size };
    await chooseInCatMenu(page, model, 'cute');
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    assert.equal(await dialog.locator('[id$="-title"]').innerText(), title, language);
    assert.equal(await dialog.locator('p').innerText(), spend, language);
    // Grown round the cat, which is drawn where it stood.
    await waitFor(() => model.window('main').size.width >= 392 && model.window('main').size.height > 320, { message: () => `grown (${JSON.stringify(model.window('main'))})` });
    const grown = model.window('main');
    const cat = await page.locator('[data-testid="desktop-cat-page"] img').evaluate((img) => {
      const r = img.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    assert.deepEqual(cat, [home.x - grown.position.x, home.y - grown.position.y, 320, 320], language);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 400)));
    const file = `${t.env.shotsDir}/cat-page-unlock-dialog-${language}.png`;
    const alphas = await drawnAlphas(page, file);
    // Clear to the eye: the grown window's ground is 1 in 255 (drawn, so that a desktop without a
    // compositor keeps the window whole round the dialog and its mask takes the clicks).
    assert.ok(alphas.slice(0, 3).every((a) => a <= 1), `${language}: the window's empty corners stay clear (${alphas})`);
    await t.assertAccessible(page, { include: '[role="dialog"]' });
    console.log(`     screenshot: ${file}`);
    await dialog.getByRole('button', { name: cancel }).click();
    await waitFor(() => {
      const w = model.window('main');
      return w.position.x === home.x && w.position.y === home.y && w.size.width === home.width && w.size.height === home.height;
    }, { message: () => `back in place (${JSON.stringify(model.window('main'))})` });
  }
});

test('the notice after a refused unlock is accessible where it stands beside the cat', async (t) => {
  const { carol } = t.fixtures.users;
  const { main: page, shell } = await t.shellWindows({
    viewport: { width: 408, height: 460 },
    storage: { access_token: t.backend.login(carol.email) },
    shell: { fixtures: settingsFile({ desktopCatId: t.fixtures.cats.pepper }) },
  });
  const model = shell.model;
  await page.goto(t.url('/'));
  await page.locator('[data-testid="desktop-cat-page"] img').waitFor();
  await waitFor(() => requestsTo(t, '/api/v1/credits/me').length > 0 && model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'credits and settings' });
  await chooseInCatMenu(page, model, 'cute');
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  const notice = page.locator('[data-purrbox-notify-root] output');
  await notice.waitFor();
  assert.equal(await notice.innerText(), '积分不足，请先充值或单次购买');
  // Above the cat, which the grown window holds below the notices' band.
  await waitFor(async () => (await page.locator('[data-testid="desktop-cat-page"] .cursor-grab').evaluate((e) => e.style.top)) !== '', { message: 'the cat placed in the grown window' });
  await t.assertAccessible(page, { include: '[data-purrbox-notify-root]' });
  console.log(`     screenshot: ${await t.screenshot(page, 'cat-page-notice-beside-cat')}`);
});
