// The credits shop as the profile section opens it in the real preference window, against the
// fake back end: its figures, the payment and its refreshes, one payment at a time, refusals.
import { test, assert, waitFor, requestsTo } from '../../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../../tests/e2e/malformed.mjs';
import { expectToasts, openProfile, sentTo } from '../../../../preference/profile/tests/e2e/profilePage.mjs';

const CREDITS = '/api/v1/credits/me';
const BUY_ONCE = '/api/v1/credits/fake-buy-once';
const RECHARGE = '/api/v1/credits/fake-recharge';

async function openShop(page, lang = 'zh-CN') {
  await page.getByRole('button', { name: lang === 'en' ? 'Recharge / buy' : '充值 / 购买' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  return dialog;
}

const dialogLines = async (dialog) => (await dialog.innerText()).split('\n').map((line) => line.trim()).filter(Boolean);

test('the figures for each summary and language; the profile\'s shop is plain', async (t) => {
  const { alice } = t.fixtures.users;
  const summaries = [
    ['the server\'s summary', null, {
      'zh-CN': ['积分余额: 500', '创建静图消耗: 10', '生成动图消耗: 100', '¥3.9 → +100 积分', '模拟支付 ¥3.9', '小鱼干包', '+300 积分', '模拟支付 ¥6', '猫罐头包', '+1000 积分', '模拟支付 ¥18', '猫薄荷包', '+3000 积分', '模拟支付 ¥45'],
      en: ['Credits: 500', 'Still image cost: 10', 'GIF cost: 100', '¥3.9 → +100 credits', 'Fake pay ¥3.9', 'Snack pack', '+300 credits', 'Fake pay ¥6', 'Can pack', '+1000 credits', 'Fake pay ¥18', 'Catnip pack', '+3000 credits', 'Fake pay ¥45'],
    }],
    ['no gif_cost, generate_cost 80', { credits: 7, image_cost: 2, generate_cost: 80, buy_once_price_cny: 2.5, packages: [] }, {
      'zh-CN': ['积分余额: 7', '创建静图消耗: 2', '生成动图消耗: 80', '¥2.5 → +80 积分', '模拟支付 ¥2.5'],
      en: ['Credits: 7', 'Still image cost: 2', 'GIF cost: 80', '¥2.5 → +80 credits', 'Fake pay ¥2.5'],
    }],
    ['an empty summary', {}, {
      'zh-CN': ['积分余额: …', '创建静图消耗: 1', '生成动图消耗: 100', '¥3.9 → +100 积分', '模拟支付 ¥3.9'],
      en: ['Credits: …', 'Still image cost: 1', 'GIF cost: 100', '¥3.9 → +100 credits', 'Fake pay ¥3.9'],
    }],
    // Costs and prices that are negative or no numbers fall back; a package without a usable
    // id, credits or price is left out; labels that are no texts are empty.
    ['amounts and labels that are none', {
      credits: 0, image_cost: -5, gif_cost: 'x', generate_cost: -80, buy_once_price_cny: -3.9,
      packages: [
        { id: 'p1', label_zh: '坏包', label_en: 'Bad', credits: 'x', price_cny: 'free' },
        { id: 'p2', label_zh: '负包', label_en: 'Minus', credits: -100, price_cny: 1 },
        { id: 'p3', label_zh: '好包', label_en: 'Good', credits: 50, price_cny: 2 },
        { id: 'p4', label_zh: { zh: '对象' }, label_en: ['x'], credits: 10, price_cny: 1 },
        { id: { n: 1 }, label_zh: '无号', label_en: 'No id', credits: 1, price_cny: 1 },
        'junk',
      ],
    }, {
      'zh-CN': ['积分余额: 0', '创建静图消耗: 1', '生成动图消耗: 100', '¥3.9 → +100 积分', '模拟支付 ¥3.9', '好包', '+50 积分', '模拟支付 ¥2', '+10 积分', '模拟支付 ¥1'],
      en: ['Credits: 0', 'Still image cost: 1', 'GIF cost: 100', '¥3.9 → +100 credits', 'Fake pay ¥3.9', 'Good', '+50 credits', 'Fake pay ¥2', '+10 credits', 'Fake pay ¥1'],
    }],
  ];
  for (const language of ['zh-CN', 'en']) {
    const { preference: page } = await openProfile(t, { email: alice.email, language });
    for (const [name, body, texts] of summaries) {
      t.backend.clearInjections();
      if (body) t.backend.inject({ method: 'GET', path: CREDITS, status: 200, body, times: 0 });
      await page.reload();
      const dialog = await openShop(page, language);
      const expected = texts[language];
      // The lines after the hint, before Cancel; the figures arrive with the summary.
      await waitFor(async () => {
        const lines = await dialogLines(dialog);
        const from = lines.findIndex((line) => line === expected[0]);
        const got = lines.slice(from, from + expected.length + 2).filter((line) => !['单次购买动图', 'Buy one GIF', '积分充值包', 'Credit packs', '取消', 'Cancel'].includes(line));
        return from >= 0 && JSON.stringify(got) === JSON.stringify(expected);
      }, { timeout: 15000, message: `${language}, ${name}: ${expected.join(' | ')} (shown: ${(await dialogLines(dialog)).join(' | ')})` });
      assert.equal(/pattern-app-yellow/.test(await page.getByTestId('shop-buy-once').getAttribute('class')), false, 'plain buy-once card');
      await assertNoJunk(page, `${language}, ${name}`);
      // The kit's fixed colours and faded lines fall short of AA contrast everywhere: checked apart.
      if (language === 'zh-CN' && name === 'amounts and labels that are none') {
        await t.assertAccessible(page, { include: '[role="dialog"]', disable: ['color-contrast'] });
        await t.screenshot(page, 'credits-shop-malformed');
      }
      if (language === 'zh-CN' && !body) await t.screenshot(page, 'credits-shop');
    }
  }
}, { timeout: 300000 });

test('buying once: one payment for a double click, the toast, the refreshes in turn, then it closes', async (t) => {
  const { alice } = t.fixtures.users;
  const { preference: page, sent } = await openProfile(t, { email: alice.email });
  const dialog = await openShop(page);
  await dialog.getByText('积分余额: 500').waitFor();
  const since = t.backend.requestLog.length;
  await dialog.getByRole('button', { name: '模拟支付 ¥3.9' }).dblclick();
  await dialog.waitFor({ state: 'detached', timeout: 15000 });
  await expectToasts(page, ['支付成功']);
  assert.equal(sentTo(sent, BUY_ONCE).length, 1, 'one payment');
  // After the payment: the summary, then the user (the ledger is not shown here, so it is only marked stale).
  const after = t.backend.requestLog.slice(since).map((r) => `${r.method} ${r.path}`);
  assert.deepEqual(after.filter((line) => !line.startsWith('GET /api/v1/cats')), [`POST ${BUY_ONCE}`, `GET ${CREDITS}`, 'GET /api/v1/users/me']);
  await page.getByTestId('profile-credits').getByText('积分余额: 600').waitFor();
}, { timeout: 60000 });

test('a held recharge: every pay button loads, Cancel is disabled, Escape and the mask are ignored', async (t) => {
  const { alice } = t.fixtures.users;
  t.backend.inject({ method: 'POST', path: RECHARGE, hold: true });
  const { preference: page, sent } = await openProfile(t, { email: alice.email });
  const dialog = await openShop(page);
  const medium = dialog.getByRole('button', { name: '模拟支付 ¥18' });
  await medium.dblclick();
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the held recharge' });
  for (const price of ['6', '18', '45']) {
    await waitFor(async () => (await dialog.getByRole('button', { name: `模拟支付 ¥${price}` }).getAttribute('aria-busy')) === 'true', { message: `¥${price} loading` });
  }
  assert.equal(await dialog.getByRole('button', { name: '模拟支付 ¥3.9' }).isDisabled(), true);
  assert.equal(await dialog.getByRole('button', { name: '取消' }).isDisabled(), true);
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.equal(await dialog.isVisible(), true, 'still open');
  assert.equal(sentTo(sent, RECHARGE).length, 1, 'one payment');
  assert.equal(t.backend.heldRequests()[0].body.package_id, 'pack_medium');
  t.backend.releaseHeld();
  await dialog.waitFor({ state: 'detached', timeout: 15000 });
  await expectToasts(page, ['支付成功']);
  await page.getByTestId('profile-credits').getByText('积分余额: 1500').waitFor();
}, { timeout: 60000 });

test('a refused payment stays open and refreshes nothing; a message of the answer shows as sent', async (t) => {
  const { alice } = t.fixtures.users;
  const packages = [{ id: 'pack_gone', label_zh: '下架包', label_en: 'Gone pack', credits: 5, price_cny: 1 }];
  t.backend.inject({ method: 'GET', path: CREDITS, status: 200, body: { credits: 500, packages }, times: 0 });
  const { preference: page } = await openProfile(t, { email: alice.email });
  let dialog = await openShop(page);
  const since = t.backend.requestLog.length;
  await dialog.getByRole('button', { name: '模拟支付 ¥1' }).click();
  await expectToasts(page, ['未知的充值套餐']);
  assert.equal(await dialog.isVisible(), true);
  await waitFor(async () => !(await dialog.getByRole('button', { name: '取消' }).isDisabled()), { message: 'Cancel enabled again' });
  assert.deepEqual(t.backend.requestLog.slice(since).map((r) => `${r.method} ${r.path} ${r.status}`), [`POST ${RECHARGE} 400`]);
  await dialog.getByRole('button', { name: '取消' }).click();
  await dialog.waitFor({ state: 'detached' });

  t.backend.inject({ method: 'POST', path: BUY_ONCE, status: 200, body: { message: 'Paid — +100 credits, thank you!' } });
  dialog = await openShop(page);
  await dialog.getByRole('button', { name: '模拟支付 ¥3.9' }).click();
  await dialog.waitFor({ state: 'detached', timeout: 15000 });
  await waitFor(async () => (await page.locator('[data-purrbox-notify-root] output').allInnerTexts()).includes('Paid — +100 credits, thank you!'), { message: 'the answer\'s message' });
  assert.equal(requestsTo(t, BUY_ONCE).length, 1);
}, { timeout: 60000 });
