// The section "credits" of window "preference" against the fake back end.
import { test, assert, waitFor, requestsTo } from '../../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../../tests/e2e/malformed.mjs';

const ledgerRequests = (t) => requestsTo(t, '/api/v1/credits/ledger', 'GET');
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });

async function creditsSection(t, { token, language = 'zh-CN' } = {}) {
  const page = await t.shellPage('preference', {
    storage: token ? { access_token: token } : {},
    shell: { fixtures: settingsFile({ language }) },
    contextOptions: { timezoneId: 'Asia/Shanghai' },
  });
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  await page.getByRole('button', { name: language === 'en' ? 'Credits' : '积分明细', exact: true }).click();
  return page;
}

const rowsOf = (page) =>
  page.locator('main [style*="border-bottom"]').evaluateAll((rows) =>
    rows.map((row) => {
      const [left, right] = row.children;
      return [left.children[0].textContent, left.children[1].textContent, right.textContent, getComputedStyle(right).color];
    }),
  );

const entries = [
  { id: 'l1', amount: 20, reason: 'recharge', created_at: '2026-03-05T09:07:00Z', balance_after: 520 },
  { id: 'l2', amount: -100, reason: 'cat_animate', created_at: '2026-03-04T23:30:00Z', balance_after: 500 },
  { id: 'l3', amount: 0, reason: 'cat_image_refund', created_at: 'not a date', balance_after: 600 },
  { id: 'l3', amount: 'x', reason: 'mystery', balance_after: null },
];

test('the ledger: guest hint without a request; rows in server order in both languages; the first 50 only', async (t) => {
  const guest = await creditsSection(t);
  await guest.getByText('登录后可查看积分明细').waitFor();
  assert.equal(ledgerRequests(t).length, 0);

  const token = t.backend.login(t.fixtures.users.alice.email);
  for (const [language, expected] of [
    ['zh-CN', [
      ['充值到账', '3月5日 17:07 · 余额 520', '+20', 'rgb(90, 158, 58)'],
      ['生成动图', '3月5日 07:30 · 余额 500', '-100', 'rgb(196, 92, 74)'],
      ['生成失败退回', 'not a date · 余额 600', '0', 'rgb(196, 92, 74)'],
      ['其他', ' · 余额 ', '', 'rgb(196, 92, 74)'],
    ]],
    ['en', [
      ['Recharge', 'Mar 5, 05:07 PM · Balance 520', '+20', 'rgb(90, 158, 58)'],
      ['Animation', 'Mar 5, 07:30 AM · Balance 500', '-100', 'rgb(196, 92, 74)'],
      ['Generation refund', 'not a date · Balance 600', '0', 'rgb(196, 92, 74)'],
      ['Other', ' · Balance ', '', 'rgb(196, 92, 74)'],
    ]],
  ]) {
    t.backend.clearInjections();
    // Every ask answers the same: the page refetches when it takes focus.
    t.backend.inject({ operation: 'listMyLedger', status: 200, body: { data: entries, count: 4 }, times: 0 });
    const page = await creditsSection(t, { token, language });
    await page.locator('main [style*="border-bottom"]').first().waitFor();
    const rows = (await rowsOf(page)).map((r) => [r[0], r[1].replace(/\u202f/g, ' '), r[2], r[3]]);
    assert.deepEqual(rows, expected, language);
    await t.screenshot(page, `preference-credits-${language}`);
  }
  const asked = ledgerRequests(t).at(-1);
  assert.deepEqual([asked.query.skip, asked.query.limit], [['0'], ['50']]);
  assert.match(asked.headers.authorization, /^Bearer /);
}, { timeout: 240000 });

test('malformed ledger answers: rows with their fallbacks, one page at most, the section kept', async (t) => {
  const token = t.backend.login(t.fixtures.users.alice.email);
  const red = 'rgb(196, 92, 74)';
  const many = Array.from({ length: 60 }, (_, i) => ({ id: `m${i}`, amount: 1, reason: 'recharge', created_at: '', balance_after: i }));
  const cases = [
    // [what, answer, rows shown (or their number)]
    ['fields of the wrong kind', { body: { data: [{ id: { n: 1 }, amount: { n: 1 }, reason: ['recharge'], created_at: 5, balance_after: '9' }, null, 'row'], count: 3 } },
      [['其他', ' · 余额 ', '', red]]],
    ['numbers that are no finite numbers', {
      body: '{"data":[{"id":"a","amount":1e999,"reason":"recharge","created_at":"2026-03-05T09:07:00Z","balance_after":-1e999}],"count":1}',
      contentType: 'application/json',
    }, [['充值到账', '3月5日 17:07 · 余额 ', '', red]]],
    ['an answer longer than the page asked for', { body: { data: many, count: 60 } }, 50],
  ];
  let page;
  for (const [what, answer, expected] of cases) {
    t.backend.clearInjections();
    t.backend.inject({ operation: 'listMyLedger', status: 200, times: 0, ...answer });
    if (page) await page.reload();
    page = await (page ? page.getByRole('button', { name: '积分明细', exact: true }).click().then(() => page) : creditsSection(t, { token }));
    await page.locator('main [style*="border-bottom"]').first().waitFor();
    const rows = (await rowsOf(page)).map((r) => [r[0], r[1].replace(/\u202f/g, ' '), r[2], r[3]]);
    if (typeof expected === 'number') assert.equal(rows.length, expected, what);
    else assert.deepEqual(rows, expected, what);
    await page.getByRole('region', { name: '积分明细' }).waitFor();
    await assertNoJunk(page, what);
  }
  // The kit's fixed colours and faded lines fall short of AA contrast everywhere: checked apart.
  await t.assertAccessible(page, { include: 'main', disable: ['color-contrast'] });
}, { timeout: 120000 });

test('the ledger: empty, and a failure that says so', async (t) => {
  const token = t.backend.login(t.fixtures.users.carol.email);
  t.backend.inject({ operation: 'listMyLedger', status: 200, body: { data: [], count: 0 }, times: 0 });
  const page = await creditsSection(t, { token });
  await page.getByText('暂无积分记录').waitFor();

  t.backend.clearInjections();
  t.backend.inject({ operation: 'listMyLedger', status: 500, body: 'oops', contentType: 'text/plain', times: 0 });
  const failed = await creditsSection(t, { token });
  await failed.getByText('出错了，请稍后重试').waitFor({ timeout: 30000 });
  assert.equal(await failed.getByText('暂无积分记录').count(), 0);
  await waitFor(() => ledgerRequests(t).length >= 2, { message: 'the ledger asked for' });
}, { timeout: 240000 });

test('a payment in the shop adds its row to the ledger', async (t) => {
  const token = t.backend.login(t.fixtures.users.alice.email);
  const page = await creditsSection(t, { token });
  await page.locator('main [style*="border-bottom"]').first().waitFor();
  const before = (await rowsOf(page)).length;
  await page.getByRole('button', { name: '个人信息', exact: true }).click();
  await page.getByRole('button', { name: '充值 / 购买' }).first().click();
  const shop = page.getByRole('dialog');
  await shop.getByRole('button', { name: /模拟支付 ¥3\.9/ }).click();
  await page.locator('[data-purrbox-notify-root] output').filter({ hasText: /支付成功|购买成功|成功/ }).first().waitFor();
  await shop.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: '积分明细', exact: true }).click();
  await waitFor(async () => (await rowsOf(page)).length === before + 1, { message: 'the new row' });
  assert.equal((await rowsOf(page))[0][0], '单次购买');
}, { timeout: 240000 });
