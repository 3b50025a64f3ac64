// The create-cat dialog of the backpack in window "preference", against the fake back end: what
// each way of creating sends, the photo check, the balance and the shop over the dialog, a held
// request, and what follows a success.
import { test, assert, waitFor, requestsTo } from '../../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../../tests/e2e/malformed.mjs';

const TOAST = '[data-purrbox-notify-root] output';
const traits = (t) => requestsTo(t, '/api/v1/cats/from-traits', 'POST');
const uploads = (t) => requestsTo(t, '/api/v1/cats/from-upload', 'POST');
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

// Object URLs made and released by the page, so a test can count the ones still alive.
function trackObjectUrls() {
  const live = new Set();
  const create = URL.createObjectURL.bind(URL);
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (blob) => {
    const url = create(blob);
    live.add(url);
    return url;
  };
  URL.revokeObjectURL = (url) => {
    live.delete(url);
    revoke(url);
  };
  window.__liveObjectUrls = live;
}

async function backpack(t, user = t.fixtures.users.alice) {
  const page = await t.shellPage('preference', { storage: { access_token: t.backend.login(user.email) } });
  await page.addInitScript(trackObjectUrls);
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  await page.getByRole('button', { name: '背包列表', exact: true }).click();
  return page;
}

async function openCreate(page, title = '创建小猫') {
  await page.getByRole('button', { name: title, exact: true }).click();
  const dialog = page.getByRole('dialog', { name: title });
  await dialog.waitFor();
  return dialog;
}

const field = (dialog, label) => dialog.locator('div', { has: dialog.page().locator(`span:text-is("${label}")`) }).last();

test('traits: the untouched form, then a custom breed and a preset; the task heads the list and the refreshes follow in turn', async (t) => {
  const page = await backpack(t);
  let dialog = await openCreate(page);
  assert.equal(await dialog.getByRole('radio', { name: '英国短毛' }).isChecked(), true);
  const submit = dialog.getByRole('button', { name: '创建 (\u221210)' });
  await submit.waitFor();
  await t.screenshot(page, 'create-cat-traits');
  const before = t.backend.requestLog.length;
  // Two clicks in one task, before the loading state is drawn: one request.
  await submit.evaluate((b) => {
    b.click();
    b.click();
  });
  await page.locator(TOAST).filter({ hasText: '小猫已创建，形象生成中' }).waitFor();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(traits(t).length, 1);
  assert.deepEqual(traits(t)[0].body, {
    name: null, breed: 'british_shorthair', art_style: 'anime', face: 'round', body: 'fluffy',
    fur_color: 'orange', fur_length: 'short', fur_texture: 'fluffy', user_note: null,
  });
  // Then, one after the other: own cats, tasks, credits, (the ledger, not shown here, is only
  // marked stale), the user.
  const order = ['/api/v1/cats/', '/api/v1/tasks/', '/api/v1/credits/me', '/api/v1/users/me'];
  await waitFor(() => {
    const paths = t.backend.requestLog.slice(before).map((r) => r.path).filter((p) => order.includes(p));
    let at = 0;
    for (const p of paths) if (p === order[at]) at += 1;
    return at === order.length;
  }, { message: 'the refreshes in turn' });
  // The new cat's card reads "生成中…" until its task is done, then shows its still.
  const card = page.locator('main').getByText('生成中…').first();
  await card.waitFor();
  t.backend.advanceTasks({ toEnd: true });
  await waitFor(async () => (await page.locator('main').getByText('生成中…').count()) === 0, { message: 'the task seen finished', timeout: 30000 });

  dialog = await openCreate(page);
  assert.equal(await dialog.getByRole('radio', { name: '英国短毛' }).isChecked(), true, 'reopened with the defaults');
  const breed = field(dialog, '品种');
  await breed.getByPlaceholder('或自定义品种…').fill('  奶牛猫 ');
  assert.equal(await breed.getByRole('radio', { checked: true }).count(), 0, 'no breed checked while a custom text is typed');
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await waitFor(() => traits(t).length === 2, { message: 'the second order' });
  assert.equal(traits(t)[1].body.breed, '奶牛猫');
  await dialog.waitFor({ state: 'detached' });
  dialog = await openCreate(page);
  await field(dialog, '品种').getByPlaceholder('或自定义品种…').fill('tuxedo');
  await dialog.getByText('布偶').click();
  assert.equal(await field(dialog, '品种').getByPlaceholder('或自定义品种…').inputValue(), '', 'choosing an option empties the text');
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await waitFor(() => traits(t).length === 3, { message: 'the third order' });
  assert.equal(traits(t)[2].body.breed, 'ragdoll');
}, { timeout: 240000 });

test('upload: a PNG sends its parts, a refused file sends nothing and empties the picker, one preview URL alive', async (t) => {
  const page = await backpack(t);
  const dialog = await openCreate(page);
  await dialog.getByText('上传照片').click();
  await dialog.getByPlaceholder('给它起个名字').fill('  影子 ');
  const picker = dialog.locator('input[type="file"]');
  assert.equal(await picker.getAttribute('accept'), 'image/jpeg,image/png,image/webp');

  // Not a picture, whatever its name says: refused before anything is sent.
  await picker.setInputFiles({ name: 'cat.png', mimeType: 'image/png', buffer: Buffer.from('not a picture at all') });
  await page.locator(TOAST).filter({ hasText: '请上传 JPG / PNG / WebP 图片' }).waitFor();
  assert.equal(await picker.evaluate((i) => i.files.length), 0, 'the picker is emptied');
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await page.locator(TOAST).filter({ hasText: '请先上传一张参考照片' }).waitFor();
  assert.equal(uploads(t).length, 0);

  for (const name of ['a.png', 'b.png', 'c.png']) {
    await picker.setInputFiles({ name, mimeType: 'image/png', buffer: PNG });
    await dialog.locator('img[alt=""]').waitFor();
  }
  await waitFor(() => page.evaluate(() => window.__liveObjectUrls.size === 1), { message: 'one object URL alive' });

  // Mode switches keep both modes' fields.
  await dialog.getByText('特征组合').click();
  await field(dialog, '补充描述').getByPlaceholder('可写配饰、背景等（可选）').fill('戴铃铛');
  await dialog.getByText('上传照片').click();
  await dialog.getByPlaceholder('如：窗台阳光、草地（可选）').fill(' 草地 ');
  await dialog.getByText('水彩').click();
  assert.equal(await dialog.getByPlaceholder('给它起个名字').inputValue(), '  影子 ');
  await dialog.locator('img[alt=""]').waitFor();

  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await waitFor(() => uploads(t).length === 1, { message: 'the upload' });
  assert.deepEqual(uploads(t)[0].body, {
    image: { filename: 'c.png', type: 'image/png', size: PNG.length },
    art_style: 'watercolor',
    name: '影子',
    background: '草地',
  });
  await dialog.waitFor({ state: 'detached' });
  await waitFor(() => page.evaluate(() => window.__liveObjectUrls.size === 0), { message: 'the preview released' });
}, { timeout: 240000 });

test('credits: 0 credits shows the shop button, a payment brings the submit back; a 402 opens the shop over the dialog', async (t) => {
  const page = await backpack(t, t.fixtures.users.carol);
  const dialog = await openCreate(page);
  await dialog.getByText('积分余额: 0').waitFor();
  await dialog.getByRole('button', { name: '充值 / 购买' }).last().click();
  const shop = page.getByRole('dialog', { name: /充值|积分/ }).last();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 2);
  // The buy-once card stands out (the yellow pattern) when the shop comes from here.
  assert.equal(await shop.locator('[class*="app-yellow"]').count() > 0, true);
  // Escape closes the shop only; Tab stays inside it.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await shop.evaluate((d) => d.contains(document.activeElement)), true);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 1);
  assert.equal(await dialog.isVisible(), true);

  await dialog.getByRole('button', { name: '充值 / 购买' }).last().click();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 2);
  await page.getByRole('dialog').last().getByRole('button', { name: /模拟支付 ¥3\.9/ }).click();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 1);
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).waitFor();

  // A 402 with the balance unknown: the order goes out, the shop opens over the kept dialog.
  await dialog.getByPlaceholder('给它起个名字').fill('小黑');
  t.backend.inject({ operation: 'createCatFromTraits', status: 402, detail: { error: 'INSUFFICIENT_CREDITS' } });
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await page.locator(TOAST).filter({ hasText: /积分不足/ }).first().waitFor();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 2);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 1);
  assert.equal(await dialog.getByPlaceholder('给它起个名字').inputValue(), '小黑');
}, { timeout: 240000 });

// Which children of the body are inert, named; and whether the background can take the focus.
const background = (page) =>
  page.evaluate(() => {
    const name = (el) => {
      if (el.id) return `#${el.id}`;
      const title = el.querySelector('[role="dialog"]')?.getAttribute('aria-labelledby');
      return title ? document.getElementById(title).textContent : el.tagName;
    };
    const opener = document.querySelector('[data-testid="preference-sidebar"] button');
    opener.focus();
    return { inert: [...document.body.children].filter((el) => el.inert).map(name), focusable: document.activeElement === opener };
  });

test('the page behind a dialog is inert, the dialog beneath the shop too; toasts stay reachable; closing gives all back', async (t) => {
  const page = await backpack(t);
  const create = page.getByRole('button', { name: '创建小猫', exact: true });
  const dialog = await openCreate(page);
  await waitFor(async () => dialog.evaluate((d) => d.contains(document.activeElement)), { message: 'focus in the dialog' });
  assert.deepEqual(await background(page), { inert: ['#root'], focusable: false });
  // The kit's muted text colours on its cream panel are given as they are; all else must pass.
  await t.assertAccessible(page, { include: '[role="dialog"]', disable: ['color-contrast'] });

  // A refusal: its toast is read out, and the shop opens above the dialog, which goes inert too.
  await dialog.getByPlaceholder('给它起个名字').fill('小黑');
  t.backend.inject({ operation: 'createCatFromTraits', status: 402, detail: { error: 'INSUFFICIENT_CREDITS' } });
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await page.locator(TOAST).filter({ hasText: /积分不足/ }).first().waitFor();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 2);
  assert.deepEqual((await background(page)).inert, ['#root', '创建小猫']);
  const toastInert = await page.locator(TOAST).first().evaluate((el) => el.closest('[inert], [aria-hidden="true"]') !== null);
  assert.equal(toastInert, false, 'the toast is outside the inert page');
  await t.screenshot(page, 'create-cat-shop-over-dialog');

  // Closing both: the dialog is reachable again, then the page, and the focus is back.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 1);
  assert.deepEqual((await background(page)).inert, ['#root']);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await waitFor(async () => create.evaluate((b) => b === document.activeElement), { message: 'focus back on "创建小猫"' });
  assert.deepEqual(await background(page), { inert: [], focusable: true });
}, { timeout: 120000 });

test('a held request blocks Cancel, Escape, the mask and the picker; refusals keep the fields', async (t) => {
  const page = await backpack(t);
  const dialog = await openCreate(page);
  await dialog.getByText('上传照片').click();
  await dialog.locator('input[type="file"]').setInputFiles({ name: 'a.png', mimeType: 'image/png', buffer: PNG });
  const hold = t.backend.inject({ operation: 'createCatFromUpload', hold: true });
  await dialog.getByRole('button', { name: '创建 (\u221210)' }).click();
  await waitFor(() => uploads(t).length === 1, { message: 'the held upload' });
  assert.equal(await dialog.getByRole('button', { name: '取消' }).isDisabled(), true);
  assert.equal(await dialog.locator('input[type="file"]').isDisabled(), true);
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.equal(await dialog.isVisible(), true, 'no closing while the request runs');
  t.backend.clearInjections();
  t.backend.inject({ operation: 'createCatFromUpload', status: 400, detail: { error: 'CONTENT_DISALLOWED' } });
  t.backend.releaseHeld(hold);
  await dialog.waitFor({ state: 'detached' });

  const again = await openCreate(page);
  await again.getByText('特征组合').click();
  await field(again, '毛色').getByPlaceholder('或自定义…').fill('彩虹色');
  t.backend.inject({ operation: 'createCatFromTraits', status: 422, detail: { error: 'FIELD_REQUIRED', params: { field: 'fur_color' } } });
  await again.getByRole('button', { name: '创建 (\u221210)' }).click();
  await page.locator(TOAST).filter({ hasText: '请填写毛色' }).waitFor();
  assert.equal(await field(again, '毛色').getByPlaceholder('或自定义…').inputValue(), '彩虹色');
  await again.getByRole('button', { name: '取消' }).click();
  await again.waitFor({ state: 'detached' });
}, { timeout: 240000 });

test('a still-image cost that is negative or no number counts as missing: the default cost 1, never free', async (t) => {
  const page = await backpack(t, t.fixtures.users.carol);
  const cases = [
    // [what, answer of /credits/me, the footer's button]
    ['a negative cost at balance 0', { body: { credits: 0, image_cost: -5 } }, '充值 / 购买'],
    ['an endless cost at balance 0', { body: '{"credits":0,"image_cost":1e999}', contentType: 'application/json' }, '充值 / 购买'],
    ['a negative cost at a large balance', { body: { credits: 1000000, image_cost: -5 } }, '创建 (\u22121)'],
  ];
  for (const [what, answer, button] of cases) {
    t.backend.clearInjections();
    t.backend.inject({ operation: 'getMyCredits', status: 200, times: 0, ...answer });
    await page.reload();
    await page.getByRole('button', { name: '背包列表', exact: true }).click();
    const dialog = await openCreate(page);
    await dialog.getByText(/积分余额: \d/).waitFor();
    // The balance row's own shop link stays; the footer holds the submit or a second one.
    await dialog.getByRole('button', { name: button, exact: true }).last().waitFor({ timeout: 15000 });
    const affordable = button.startsWith('创建');
    assert.equal(await dialog.getByRole('button', { name: /^创建 \(/ }).count(), affordable ? 1 : 0, what);
    assert.equal(await dialog.getByRole('button', { name: '充值 / 购买', exact: true }).count(), affordable ? 1 : 2, what);
    await assertNoJunk(page, what);
  }
  assert.equal(traits(t).length, 0);
}, { timeout: 120000 });

// What of the dialog's body runs past its right edge: the body's own sideways overflow, and
// every text or control of the photo form that ends beyond the body's box.
function photoFormOverflow() {
  const body = document.querySelector('[role="dialog"] [id$="-body"]');
  const column = body.firstElementChild;
  const edge = body.getBoundingClientRect().right + 0.5;
  const cut = [...column.querySelectorAll('p, span, label, input:not([type="file"]), button, img')]
    .filter((el) => el.getBoundingClientRect().right > edge || (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).textOverflow !== 'ellipsis'))
    .map((el) => `${el.tagName} "${(el.textContent || el.placeholder || '').slice(0, 20)}" ${Math.round(el.getBoundingClientRect().right)}`);
  return { body: [body.scrollWidth, body.clientWidth], column: [column.scrollWidth, column.clientWidth], cut };
}

test('the photo form fits its dialog in the settings window, in both languages; a long file name is shortened', async (t) => {
  const cases = [
    // [language, backpack, create, upload mode, button, no file yet, shop link]
    ['zh-CN', '背包列表', '创建小猫', '上传照片', '选择照片', '未选择照片', '充值 / 购买'],
    ['en', 'Backpack', 'Create cat', 'Upload photo', 'Choose photo', 'No photo chosen', 'Recharge / buy'],
  ];
  for (const [language, section, create, upload, button, none, shop] of cases) {
    const page = await t.shellPage('preference', {
      viewport: { width: 860, height: 620 },
      storage: { access_token: t.backend.login(t.fixtures.users.alice.email) },
      shell: { fixtures: { files: { 'pet-settings.json': JSON.stringify({ settings: { language } }) } } },
    });
    await page.goto(t.url('/preference'));
    await page.getByRole('button', { name: section, exact: true }).click();
    const dialog = await openCreate(page, create);
    await dialog.getByText(upload).click();
    await dialog.getByText(none, { exact: true }).waitFor();
    await dialog.getByRole('button', { name: shop, exact: true }).waitFor();
    // The picker is the hidden input, named by its field and its button, and reached by Tab.
    const input = dialog.locator('input[type="file"]');
    assert.equal(await input.evaluate((i) => i.labels[0].textContent), button);
    const name = await input.evaluate((i) => i.getAttribute('aria-labelledby').split(' ').map((id) => document.getElementById(id).textContent).join(' '));
    assert.equal(name, `${language === 'en' ? 'Reference photo' : '参考照片'} ${button}`);
    await dialog.getByPlaceholder(language === 'en' ? 'Give it a name' : '给它起个名字').focus();
    await waitFor(async () => {
      await page.keyboard.press('Tab');
      return input.evaluate((i) => i === document.activeElement);
    }, { message: `${language}: Tab reaches the picker` });

    const long = `${'a-very-long-name-of-my-cat-photo-'.repeat(3)}2026.png`;
    await input.setInputFiles({ name: long, mimeType: 'image/png', buffer: PNG });
    await dialog.locator('img[alt=""]').waitFor();
    const shown = dialog.getByTitle(long);
    const [clipped, tail] = await shown.evaluate((el) => [el.firstElementChild.scrollWidth > el.firstElementChild.clientWidth, el.lastElementChild.textContent]);
    assert.ok(clipped, `${language}: the long name is shortened`);
    assert.equal(tail, '.png', `${language}: its extension stays`);
    const overflow = await page.evaluate(photoFormOverflow);
    assert.ok(overflow.body[0] <= overflow.body[1] && overflow.column[0] <= overflow.column[1], `${language}: ${JSON.stringify(overflow)}`);
    assert.deepEqual(overflow.cut, [], `${language}: cut at the right`);
    await t.assertAccessible(page, { include: '[role="dialog"]', disable: ['color-contrast'] });
    await t.screenshot(page, `create-cat-upload-${language}`);
  }
}, { timeout: 120000 });
