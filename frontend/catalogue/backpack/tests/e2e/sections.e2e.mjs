// The backpack and market sections in the real preference page over the fake back end: guest
// view, search, purchases, the cat dialogs and their refusals, focus, and paging.
import { test, assert, waitFor } from '../../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../../tests/e2e/malformed.mjs';

const SIDEBAR = '[data-testid="preference-sidebar"]';
const CARD = '[data-testid="cat-card"]';
const since = (t, seq, op) => t.backend.requestLog.filter((r) => r.seq > seq && (!op || r.operation === op));
const lastSeq = (t) => t.backend.requestLog.at(-1)?.seq ?? 0;
const names = (page) => page.locator(`${CARD} [class*="name"]`).allTextContents();
const card = (page, name) => page.locator(CARD).filter({ hasText: name });

async function open(t, section, { email, viewport, clock } = {}) {
  const storage = email ? { access_token: t.backend.login(email) } : {};
  const { preference: page } = await t.shellWindows({ storage, viewport, clock });
  await page.goto(t.url('/preference'));
  await page.locator(SIDEBAR).waitFor();
  await page.locator(SIDEBAR).getByRole('button', { name: section }).click();
  return page;
}

/** Requests the page has sent by now have reached the back end. */
async function settled(t, page) {
  const marker = `/api/v1/settled-${lastSeq(t)}-${Date.now()}`;
  await page.evaluate((url) => fetch(url).catch(() => undefined), t.backend.origin + marker);
  await waitFor(() => t.backend.requestLog.some((r) => r.path === marker), { message: 'the marker request' });
}

test('a guest sees the hint and the default cats; create shows the toast and the profile', async (t) => {
  const page = await open(t, '背包列表');
  await page.getByText('登录后可创建并管理自己的猫咪').waitFor();
  await waitFor(async () => (await names(page)).join() === 'Mochi,Tofu', { message: 'the default cats' });
  assert.equal(await page.getByRole('button', { name: '改名' }).count(), 0);
  assert.equal(await page.getByRole('button', { name: '解锁撒娇' }).count(), 0);
  assert.equal(await page.locator(CARD).getByRole('button', { name: /桌面/ }).count(), 2);
  await settled(t, page);
  const mark = lastSeq(t);
  await page.getByRole('button', { name: '创建小猫' }).click();
  await page.getByText('请先登录后再创建小猫').waitFor();
  await page.getByRole('region', { name: '个人信息' }).waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0);
  await settled(t, page);
  assert.deepEqual(since(t, mark, 'getAppVersion'), [], 'no release check');

  await page.locator(SIDEBAR).getByRole('button', { name: '市场' }).click();
  await page.getByText('登录后可浏览并购买市场猫咪').waitFor();
  await waitFor(async () => (await names(page)).join() === 'Mochi,Tofu', { message: 'market defaults' });
}, { timeout: 60000 });

test('search: capitals, spaces, no match and the clear button, in both sections', async (t) => {
  const page = await open(t, '背包列表', { email: t.fixtures.users.alice.email });
  await waitFor(async () => (await names(page)).includes('Biscuit'), { message: 'own cats' });
  const box = page.getByRole('textbox', { name: '搜索猫名' });
  const mark = lastSeq(t);
  await box.fill('  MOCHI ');
  await waitFor(async () => (await names(page)).join() === 'Mochi', { message: 'Mochi alone' });
  await waitFor(() => since(t, mark, 'listMyCats').some((r) => r.query.name?.[0] === 'MOCHI'), { message: 'the trimmed name sent' });
  await box.fill('   ');
  await waitFor(async () => (await names(page)).includes('Biscuit'), { message: 'spaces filter nothing' });
  await box.fill('zzz');
  await page.getByText('没有匹配的猫咪').waitFor();
  await page.getByRole('button', { name: '清除' }).click();
  await waitFor(async () => (await names(page)).length >= 5, { message: 'the full list again' });
  assert.equal(await box.inputValue(), '');

  await page.locator(SIDEBAR).getByRole('button', { name: '市场' }).click();
  const market = page.getByRole('textbox', { name: '搜索猫名' });
  await market.fill('nothing here');
  await page.getByText('没有匹配的猫咪').waitFor();
  await page.locator(SIDEBAR).getByRole('button', { name: '背包列表' }).click();
  assert.equal(await page.getByRole('textbox', { name: '搜索猫名' }).inputValue(), '', 'each section keeps its own text');
}, { timeout: 60000 });

test('a held purchase disables every buy button and Escape; 409 keeps the dialog open', async (t) => {
  const { users, cats } = t.fixtures;
  t.backend.seed({ cats: [{ name: 'Walnut', owner: users.maker.email, in_market: true }] });
  const page = await open(t, '市场', { email: users.alice.email });
  await card(page, 'Sesame').waitFor();
  assert.equal(await card(page, 'Maple').getByRole('button').count(), 1, 'only the picture button for an owned cat');
  await card(page, 'Maple').getByText('已拥有').waitFor();

  t.backend.inject({ operation: 'purchaseMarketCat', hold: true });
  await card(page, 'Sesame').getByRole('button', { name: '购买' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('确认购买').waitFor();
  await dialog.getByText('Sesame').waitFor();
  const buy = dialog.getByRole('button', { name: '购买' });
  await buy.dblclick();
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the held purchase' });
  // The pending state is drawn a moment after the request leaves.
  await waitFor(
    async () => {
      const states = await page.locator(CARD).getByRole('button', { name: '购买' }).evaluateAll((bs) => bs.map((b) => b.disabled));
      return states.length > 0 && states.every(Boolean);
    },
    { message: 'every buy button disabled' },
  );
  await page.keyboard.press('Escape');
  assert.equal(await dialog.count(), 1, 'Escape ignored while the purchase runs');
  t.backend.releaseHeld();
  await page.getByText('已加入背包').waitFor();
  await waitFor(async () => (await page.getByRole('dialog').count()) === 0, { message: 'closed on success' });
  assert.equal(since(t, 0, 'purchaseMarketCat').length, 1, 'one request for a double click');

  // Walnut: already bought elsewhere.
  t.backend.inject({ operation: 'purchaseMarketCat', status: 409, detail: { error: 'ALREADY_IN_BACKPACK' } });
  await card(page, 'Walnut').getByRole('button', { name: '购买' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '购买' }).click();
  await page.getByText('背包里已有这只猫').waitFor();
  assert.equal(await page.getByRole('dialog').count(), 1, 'the dialog stays open');
  void cats;
}, { timeout: 60000 });

test('rename: blank refused, typing clears it, Enter submits once, composition does not', async (t) => {
  const { users, cats } = t.fixtures;
  const page = await open(t, '背包列表', { email: users.alice.email });
  await card(page, 'Pudding').getByRole('button', { name: '改名' }).click();
  const dialog = page.getByRole('dialog');
  const input = dialog.getByRole('textbox', { name: '猫咪名字' });
  assert.equal(await input.inputValue(), 'Pudding');
  await waitFor(async () => input.evaluate((el) => el === document.activeElement), { message: 'focus in the dialog' });
  await input.fill('   ');
  await dialog.getByRole('button', { name: '保存' }).click();
  await dialog.getByText('请输入猫咪名字').waitFor();
  await input.press('a');
  await waitFor(async () => (await dialog.getByText('请输入猫咪名字').count()) === 0, { message: 'the error gone' });

  // An input method's Enter commits the word and sends nothing.
  await input.fill('布丁');
  await input.evaluate((el) => {
    el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, isComposing: true, keyCode: 229 }));
  });
  await settled(t, page);
  assert.deepEqual(since(t, 0, 'updateCat'), []);

  // A held refusal: 422 with a list shows its first message and keeps the text.
  t.backend.inject({ operation: 'updateCat', status: 422, detail: [{ loc: ['body', 'name'], msg: 'name too odd', type: 'value_error' }] });
  await input.press('Enter');
  await page.getByText('name too odd').waitFor();
  assert.equal(await input.inputValue(), '布丁');

  t.backend.inject({ operation: 'updateCat', hold: true });
  const mark = lastSeq(t);
  await input.press('Enter');
  await input.press('Enter');
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the held rename' });
  t.backend.releaseHeld();
  await page.getByText('名字已更新').waitFor();
  assert.equal(since(t, mark, 'updateCat').length, 1, 'one request for two Enters');
  assert.deepEqual(since(t, mark, 'updateCat')[0].body, { name: '布丁' });
  await card(page, '布丁').waitFor();
  // Focus goes back to the card's button.
  await waitFor(async () => page.evaluate(() => document.activeElement?.textContent === '改名'), { message: 'focus back on the card' });
  void cats;
}, { timeout: 60000 });

test('unlock: style starts "cute" each time; a known balance below the cost sends nothing', async (t) => {
  const { users } = t.fixtures;
  const page = await open(t, '背包列表', { email: users.alice.email });
  await card(page, 'Biscuit').getByRole('button', { name: '解锁撒娇' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('撒娇风格').waitFor();
  assert.equal(await dialog.getByRole('radio', { name: '可爱' }).isChecked(), true);
  await dialog.getByRole('radio', { name: '冷酷' }).click();
  await dialog.getByRole('button', { name: '取消' }).click();
  await card(page, 'Biscuit').getByRole('button', { name: '解锁撒娇' }).click();
  assert.equal(await page.getByRole('dialog').getByRole('radio', { name: '可爱' }).isChecked(), true, '"cute" again');
  await page.getByRole('dialog').getByRole('radio', { name: '害羞' }).click();
  const mark = lastSeq(t);
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await waitFor(() => since(t, mark, 'animateCat').length === 1, { message: 'the order' });
  assert.deepEqual(since(t, mark, 'animateCat')[0].body, { action: 'cute', cute_style: 'shy' });
  await waitFor(async () => (await page.getByRole('dialog').count()) === 0, { message: 'closed when the order ended' });
}, { timeout: 60000 });

test('balance 50 against cost 100: desktop and unlock close, toast and shop, nothing sent', async (t) => {
  t.backend.seed({
    users: [{ email: 'poor@purrbox.test', credits: 50 }],
    cats: [
      { name: 'Still', owner: 'poor@purrbox.test' },
      { name: 'Walker', owner: 'poor@purrbox.test', walk: true },
    ],
    prices: { gif_cost: 100 },
  });
  const page = await open(t, '背包列表', { email: 'poor@purrbox.test' });
  await card(page, 'Walker').waitFor();
  // The balance must be known first.
  await waitFor(() => since(t, 0, 'getMyCredits').some((r) => r.status === 200), { message: 'the credits' });
  for (const [name, button] of [['Still', '桌面显示'], ['Walker', '解锁撒娇']]) {
    await card(page, name).getByRole('button', { name: button }).click();
    const dialog = page.getByRole('dialog');
    await dialog.locator('b', { hasText: '100' }).waitFor();
    await dialog.getByRole('button', { name: '确认支付' }).click();
    await page.getByText('积分不足，请先充值或单次购买').first().waitFor();
    await page.getByRole('dialog').getByText('充值积分').waitFor();
    assert.equal(await page.getByRole('dialog').count(), 1, 'the order dialog closed, the shop open');
    await page.keyboard.press('Escape');
    await waitFor(async () => (await page.getByRole('dialog').count()) === 0, { message: 'shop closed' });
  }
  assert.deepEqual(since(t, 0, 'animateCat'), []);
}, { timeout: 120000 });

test('an order failing with 500 closes the dialog with the generic text and wishes nothing', async (t) => {
  const { users } = t.fixtures;
  const page = await open(t, '背包列表', { email: users.alice.email });
  t.backend.inject({ operation: 'animateCat', status: 500, detail: 'boom' });
  await card(page, 'Pudding').getByRole('button', { name: '桌面显示' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await waitFor(async () => (await page.getByRole('dialog').count()) === 0, { message: 'closed on failure' });
  assert.equal(await card(page, 'Pudding').getByText('桌面中').count(), 0);
}, { timeout: 60000 });

test('at 1920×1080 twenty own cats all load unscrolled; at 1280×800 the market fills its list', async (t) => {
  const { users } = t.fixtures;
  t.backend.seed({
    cats: [
      ...Array.from({ length: 20 }, (_, i) => ({ name: `Own ${String(i).padStart(2, '0')}`, owner: users.alice.email })),
      ...Array.from({ length: 30 }, (_, i) => ({ name: `Shop ${String(i).padStart(2, '0')}`, owner: users.maker.email, in_market: true })),
    ],
  });
  const page = await open(t, '背包列表', { email: users.alice.email, viewport: { width: 1920, height: 1080 } });
  await waitFor(async () => (await names(page)).filter((n) => n.startsWith('Own')).length === 20, { message: 'all twenty', timeout: 30000 });
  assert.equal(await page.locator('[data-testid="cat-list"]').evaluate((el) => el.scrollTop), 0);

  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator(SIDEBAR).getByRole('button', { name: '市场' }).click();
  await waitFor(
    async () =>
      page.locator('[data-testid="cat-list"]').evaluate((el) => el.scrollHeight - el.clientHeight > 48).catch(() => false),
    { message: 'the market list taller than its box', timeout: 30000 },
  );
  await settled(t, page);
  const pages = since(t, 0, 'listMarketCats').length;
  assert.ok(pages >= 2, `more than one page (${pages})`);
}, { timeout: 90000 });

test('a failed empty list shows the generic text, never "no cats"', async (t) => {
  t.backend.inject({ operation: 'listDefaultCats', status: 500, detail: 'boom', times: 0 });
  const page = await open(t, '背包列表');
  await page.getByTestId('cat-list-empty').getByText('出错了，请稍后重试').waitFor({ timeout: 30000 });
  assert.equal(await page.getByText('还没有猫咪').count(), 0);
}, { timeout: 60000 });

test('a failed next page keeps the cards and waits for the next scroll, with no retry loop', async (t) => {
  const { users } = t.fixtures;
  t.backend.seed({ cats: Array.from({ length: 30 }, (_, i) => ({ name: `Own ${String(i).padStart(2, '0')}`, owner: users.alice.email })) });
  const page = await open(t, '背包列表', { email: users.alice.email, viewport: { width: 1000, height: 700 }, clock: true });
  await waitFor(async () => (await names(page)).some((n) => n.startsWith('Own')), { message: 'first page' });
  await settled(t, page);
  const before = await page.locator(CARD).count();
  t.backend.inject({ operation: 'listMyCats', status: 500, detail: 'boom', times: 0 });
  const mark = lastSeq(t);
  await page.locator('[data-testid="cat-list"]').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await waitFor(() => since(t, mark, 'listMyCats').length >= 1, { message: 'the next page asked' });
  // The library's own retries run out; then nothing more until the user scrolls again.
  for (let i = 0; i < 4; i += 1) {
    await page.clock.runFor(10000);
    await settled(t, page);
  }
  const asked = since(t, mark, 'listMyCats').length;
  await page.clock.runFor(20000);
  await settled(t, page);
  assert.equal(since(t, mark, 'listMyCats').length, asked, 'no retry loop');
  assert.equal(await page.locator(CARD).count(), before, 'the cards stay');

  t.backend.clearInjections();
  await page.locator('[data-testid="cat-list"]').evaluate((el) => el.scrollBy(0, -5));
  await page.locator('[data-testid="cat-list"]').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await waitFor(async () => (await page.locator(CARD).count()) > before, { message: 'the next page after a new scroll', timeout: 30000 });
}, { timeout: 120000 });

test('a walk ordered for the desktop: generating at 50 %, then the card refreshed and the cat on the desktop', async (t) => {
  const { users, cats } = t.fixtures;
  const token = t.backend.login(users.alice.email);
  const { main, preference: page, shell } = await t.shellWindows({ storage: { access_token: token } });
  await main.goto(t.url('/'));
  await page.goto(t.url('/preference'));
  await page.locator(SIDEBAR).getByRole('button', { name: '背包列表' }).click();
  const pudding = card(page, 'Pudding');
  assert.equal(await pudding.locator('[data-testid="cat-picture-count"]').count(), 0, 'a still only');
  await pudding.getByRole('button', { name: '桌面显示' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await waitFor(() => since(t, 0, 'animateCat').length === 1, { message: 'the order' });
  assert.deepEqual(since(t, 0, 'animateCat')[0].body, { action: 'walk' });
  // The server's own words on the card, in the interface's language.
  const taskText = () => pudding.locator('[data-testid="cat-task"]').innerText();
  await waitFor(async () => (await taskText().catch(() => '')).includes('排队中'), { message: 'queued' });

  t.backend.advanceTasks({ cat_id: cats.pudding });
  await pudding.getByText('正在生成走路动画').waitFor({ timeout: 20000 });
  assert.equal(await pudding.getByTestId('cat-task-bar').evaluate((el) => el.style.width), '50%');
  assert.doesNotMatch(await taskText(), /[A-Za-z]/, 'no English on the card');
  await t.screenshot(page, 'backpack-walk-generating');

  t.backend.advanceTasks({ cat_id: cats.pudding });
  await waitFor(async () => (await pudding.locator('[data-testid="cat-picture-count"]').textContent().catch(() => null)) === '2', {
    message: 'badge 2',
    timeout: 30000,
  });
  await waitFor(async () => (await pudding.locator('[data-testid="cat-task"]').count()) === 0, { message: 'no task lines' });
  await pudding.getByText('桌面中').first().waitFor({ timeout: 20000 });
  const walk = `/${cats.pudding}/walk.gif`;
  await waitFor(
    async () => (await main.locator('[data-testid="desktop-cat-page"] img').getAttribute('src').catch(() => '')).includes(walk),
    { message: 'the cat window shows the new walk', timeout: 20000 },
  );
  await waitFor(() => JSON.parse(shell.model.fixtures.files['pet-settings.json'] ?? '{}').settings?.desktopCatId === cats.pudding, {
    message: 'the store holds the desktop cat',
  });

  // An unlocked cute shows its tag.
  await card(page, 'Pudding').getByRole('button', { name: '解锁撒娇' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await waitFor(() => since(t, 0, 'animateCat').length === 2, { message: 'the cute order' });
  t.backend.advanceTasks({ cat_id: cats.pudding, toEnd: true });
  await card(page, 'Pudding').getByText('已解锁撒娇').waitFor({ timeout: 30000 });
}, { timeout: 120000 });

test('focus: in each dialog, trapped, back to the card', async (t) => {
  const page = await open(t, '背包列表', { email: t.fixtures.users.alice.email });
  const cocoa = card(page, 'Cocoa');
  await cocoa.waitFor();
  const openers = [
    [card(page, 'Pudding').getByRole('button', { name: '桌面显示' }), '确认支付'],
    [card(page, 'Biscuit').getByRole('button', { name: '解锁撒娇' }), '确认支付'],
    [cocoa.getByRole('button', { name: '形象图片' }), '取消'],
    [cocoa.getByRole('button', { name: '改名' }), '保存'],
  ];
  for (const [opener, label] of openers) {
    await opener.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: label }).waitFor();
    await waitFor(async () => dialog.evaluate((el) => el.contains(document.activeElement)), { message: `focus in (${label})` });
    for (let i = 0; i < 12; i += 1) await page.keyboard.press('Tab');
    assert.equal(await dialog.evaluate((el) => el.contains(document.activeElement)), true, `trapped (${label})`);
    await page.keyboard.press('Escape');
    await waitFor(async () => (await page.getByRole('dialog').count()) === 0, { message: 'closed' });
    await waitFor(async () => opener.evaluate((el) => el === document.activeElement), { message: `focus back (${label})` });
  }
}, { timeout: 90000 });

test('a market answer far longer than the page asked for draws 8 cats a page and is asked for once', async (t) => {
  const { users } = t.fixtures;
  const cats = Array.from({ length: 2000 }, (_, i) => ({ id: `m${i}`, name: `Big ${String(i).padStart(4, '0')}`, is_public: false, in_backpack: false, image_url: null, gif_url: null }));
  t.backend.inject({ operation: 'listMarketCats', status: 200, body: { data: cats, count: cats.length }, times: 0 });
  const page = await open(t, '市场', { email: users.alice.email, viewport: { width: 1000, height: 700 } });
  const big = async () => (await names(page)).filter((n) => n.startsWith('Big'));
  await waitFor(async () => (await big()).length > 0, { message: 'the first page' });
  await settled(t, page);
  assert.deepEqual(await big(), cats.slice(0, 8).map((c) => c.name));
  await page.locator('[data-testid="cat-list"]').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await waitFor(async () => (await big()).length === 16, { message: 'the second page' });
  await settled(t, page);
  assert.deepEqual(await big(), cats.slice(0, 16).map((c) => c.name));
  assert.equal(since(t, 0, 'listMarketCats').length, 1, 'the later page is cut from the held answer');
}, { timeout: 90000 });

test('malformed cat and task answers: cards with their fallbacks in both sections, the section kept', async (t) => {
  const { users } = t.fixtures;
  const page = await open(t, '背包列表', { email: users.alice.email });
  const json = (text) => ({ body: text, contentType: 'application/json' });
  const cases = [
    // [what, answer of the cat list, answer of the task list, the read cat's card in the backpack, in the market]
    ['fields of the wrong kind',
      { body: { data: [{ id: 'c1', name: { zh: 'x' }, is_public: 'yes', image_url: 5, gif_url: { u: 1 }, gif_cute_url: ['x'] }, null, 'cat', { name: 'no id' }], count: 4 } },
      { body: { data: [{ id: 't1', cat_id: 'c1', status: 'running', progress: 'x', message: { m: 1 }, error: [1] }, 'task'], count: 2 } },
      '生成中…\n生成中…\n未命名用户\n改名\n桌面显示', '暂无形象\n未命名用户\n购买'],
    ['numbers that are no finite numbers',
      json('{"data":[{"id":"c1","name":"Inf","image_url":null}],"count":1e999}'),
      json('{"data":[{"id":"t1","cat_id":"c1","status":{"s":1},"progress":1e999,"message":null}],"count":-1e999}'),
      '暂无形象\nInf\n改名', '暂无形象\nInf\n购买'],
  ];
  for (const [what, catList, taskList, ...cards] of cases) {
    for (const [section, card] of [['背包列表', cards[0]], ['市场', cards[1]]]) {
      t.backend.clearInjections();
      t.backend.inject({ operation: section === '市场' ? 'listMarketCats' : 'listMyCats', status: 200, times: 0, ...catList });
      t.backend.inject({ operation: 'listMyTasks', status: 200, times: 0, ...taskList });
      await page.reload();
      await page.locator(SIDEBAR).getByRole('button', { name: section }).click();
      const own = page.locator(CARD).nth(2);
      await own.waitFor();
      await waitFor(async () => (await own.innerText()) === card, { message: `${what}, ${section}: ${card} (shown: ${await own.innerText()})` });
      assert.equal(await page.locator(CARD).count(), 3, `${what}, ${section}: two default cats and one read cat`);
      await page.getByRole('region', { name: section === '市场' ? '猫咪市场' : '背包列表' }).waitFor();
      await assertNoJunk(page, `${what}, ${section}`);
    }
  }
  // The kit's fixed colours and faded lines fall short of AA contrast everywhere, and a picture
  // button is named for its gallery while it shows a count: both checked apart.
  await t.assertAccessible(page, { include: 'main', disable: ['color-contrast', 'label-content-name-mismatch'] });
}, { timeout: 120000 });
