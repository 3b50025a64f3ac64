// The preference window's frame over the shell stand-in and the fake back end: loading, the
// sidebar's looks, section switching, the banner, the forced light colours and the language.
import { test, assert, waitFor } from '../../../tests/e2e/harness.mjs';

const VIEWPORT = { width: 860, height: 620 };
const SIDEBAR = '[data-testid="preference-sidebar"]';
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });

const navButtons = (page) =>
  page.$$eval(`${SIDEBAR} nav button`, (bs) => bs.map((b) => [b.textContent, b.getAttribute('aria-current') === 'page']));
const sectionTitle = (page) => page.locator('main section').getAttribute('aria-label');
const userBlock = (page) =>
  page.$eval(`${SIDEBAR} img`, (img) => ({ src: img.getAttribute('src'), alt: img.alt, name: img.nextElementSibling.textContent }));

/** Leaves the page through the router, as a log-out would: the page unmounts, the document stays. */
const leavePage = (page) =>
  page.evaluate(() => {
    history.pushState({}, '', '/signup');
    dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
  });

test('loading until the settings are ready, then the seven sections; a click switches and keeps the window light', async (t) => {
  const { preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT, storage: { 'vite-ui-theme': 'dark' } });
  if (shell.kind !== 'standin') return;
  const release = shell.model.holdCommand('plugin:store|load');
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-loading').waitFor();
  assert.equal(await page.locator(SIDEBAR).count(), 0, 'no sidebar before the record is ready');
  release();
  await page.locator(SIDEBAR).waitFor();
  assert.deepEqual(await navButtons(page), [
    ['个人信息', true],
    ['背包列表', false],
    ['市场', false],
    ['积分明细', false],
    ['猫咪设置', false],
    ['通用设置', false],
    ['关于', false],
  ]);
  assert.equal(await page.title(), '偏好设置');
  assert.deepEqual(await page.evaluate(() => [document.documentElement.className, document.body.className]), ['light', 'preference-window']);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(248, 248, 240)');

  // Every section: its own title and subtitle, only it drawn, the button primary.
  const expected = [
    ['背包列表', '背包列表', '公共默认与你持有的猫咪'],
    ['市场', '猫咪市场', null],
    ['积分明细', '积分明细', null],
    ['关于', '关于软件', null],
    ['个人信息', '个人信息', null],
  ];
  for (const [button, title, subtitle] of expected) {
    await page.getByRole('button', { name: button }).click();
    await waitFor(async () => (await sectionTitle(page)) === title, { message: `section ${title}` });
    const sub = await page.locator('main section > div > p').textContent({ timeout: 500 }).catch(() => null);
    if (subtitle) assert.equal(sub, subtitle);
    if (button === '关于' || button === '个人信息') assert.equal(sub, null, `${title} has no subtitle`);
    assert.equal(await page.locator('main section').count(), 1);
    const active = (await navButtons(page)).filter(([, on]) => on).map(([label]) => label);
    assert.deepEqual(active, [button]);
  }
  await t.screenshot(page, 'preference-profile-guest');

  // The banner opens the feedback dialog over the section.
  assert.equal(await page.getByRole('dialog').count(), 0);
  await page.locator('main > button').click();
  await page.getByRole('dialog').waitFor();
  assert.equal(await sectionTitle(page), '个人信息');

  // Leaving the page gives the theme its dark class back.
  await leavePage(page);
  await waitFor(() => page.evaluate(() => document.documentElement.classList.contains('dark')), { message: 'dark given back' });
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('light')), false);
}, { timeout: 90000 });

test('the sidebar shows who is signed in', async (t) => {
  const { alice } = t.fixtures.users;
  const page = await t.shellPage('preference', { viewport: VIEWPORT });
  const cases = [
    // [what, token, answer of /users/me, expected picture, name]
    ['a guest', null, null, 'app-icon', '未登录'],
    ['a user with name and avatar', 'alice', null, '/static/avatars/', 'Alice'],
    ['a user without name and avatar', 'alice', { full_name: null, avatar: null }, '/static/avatars/default.png', '未命名用户'],
    ['a token whose user has not arrived', 'alice', 'hold', 'app-icon', '未登录'],
  ];
  for (const [what, who, answer, picture, name] of cases) {
    t.backend.reset('test');
    let held = null;
    if (answer === 'hold') held = t.backend.inject({ method: 'GET', path: '/api/v1/users/me', hold: true, times: 0 });
    else if (answer) {
      const me = { id: alice.id, email: alice.email, is_superuser: false, is_active: true, credits: 200, ...answer };
      // Every read: the profile section reads the user again when it mounts.
      t.backend.inject({ method: 'GET', path: '/api/v1/users/me', status: 200, body: me, times: 0 });
    }
    await t.setStorage(page, who ? { access_token: t.backend.login(t.fixtures.users[who].email) } : {});
    await page.goto(t.url('/preference'));
    await page.locator(SIDEBAR).waitFor();
    if (who && answer !== 'hold') {
      await waitFor(async () => (await userBlock(page)).name === name, { message: `${what}: ${name}` });
    } else if (answer === 'hold') {
      await waitFor(() => t.backend.requestLog.some((r) => r.path === '/api/v1/users/me'), { message: 'asked for the user' });
    }
    const shown = await userBlock(page);
    assert.equal(shown.name, name, what);
    assert.equal(shown.alt, name, what);
    assert.ok(shown.src.includes(picture), `${what}: ${shown.src}`);
    if (held) t.backend.releaseHeld(held);
  }
}, { timeout: 90000 });

test('English: title, sidebar, banner and section change at once, the section stays, the cat window follows', async (t) => {
  const { alice } = t.fixtures.users;
  const { pudding } = t.fixtures.cats;
  const { main, preference: page, shell } = await t.shellWindows({
    viewport: VIEWPORT,
    storage: { access_token: t.backend.login(alice.email) },
    shell: { fixtures: settingsFile({ desktopCatId: pudding }) },
  });
  if (shell.kind !== 'standin') return;
  // The unlock dialog open in the cat window.
  await main.goto(t.url('/'));
  await main.locator('[data-testid="desktop-cat-page"] img').waitFor();
  await waitFor(() => shell.model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'the cat page listens' });
  shell.model.onPopup = () => 'cute';
  await main.mouse.click(160, 200, { button: 'right' });
  await main.getByRole('dialog').getByText('解锁撒娇').first().waitFor();
  await page.goto(t.url('/preference'));
  await page.getByRole('button', { name: '通用设置' }).click();
  const langs = () => Promise.all([main, page].map((p) => p.evaluate(() => document.documentElement.lang)));
  assert.deepEqual(await langs(), ['zh-CN', 'zh-CN'], 'both windows are marked Chinese');
  await page.getByRole('combobox', { name: '语言' }).click();
  await page.getByRole('option').last().waitFor();
  assert.deepEqual(await page.getByRole('option').allInnerTexts(), ['简体中文', 'English']);
  await page.getByRole('option', { name: 'English' }).click();
  await waitFor(async () => (await page.title()) === 'Preferences', { message: 'English title' });
  await waitFor(async () => (await langs()).every((l) => l === 'en'), { message: `both windows marked English: ${await langs()}` });
  assert.deepEqual(
    (await navButtons(page)).map(([label, on]) => (on ? `*${label}` : label)),
    ['Profile', 'Backpack', 'Market', 'Credits', 'Cat', '*General', 'About'],
  );
  assert.equal(await sectionTitle(page), 'General');
  assert.equal(await page.locator('main > button').innerText(), 'Beta testers: please share feedback\nGive feedback');
  await page.getByRole('combobox', { name: 'Language' }).click();
  await page.getByRole('option').last().waitFor();
  assert.deepEqual(await page.getByRole('option').allInnerTexts(), ['简体中文', 'English']);
  await page.keyboard.press('Escape');
  await waitFor(() => shell.model.storeFile('pet-settings.json')?.settings?.language === 'en', { message: 'stored' });
  await main.getByRole('dialog').getByText('Unlock cute', { exact: false }).first().waitFor();
  await t.screenshot(page, 'preference-general-en');
}, { timeout: 120000 });

// Where the window opens at its default size: nothing a user needs lies below the fold.
test('at 860 × 620 every section and the feedback dialog\'s send button show without scrolling, in both languages', async (t) => {
  const page = await t.shellPage('preference', { viewport: VIEWPORT });
  const inView = (box) => box && box.y >= 0 && box.y + box.height <= VIEWPORT.height;
  // The banner's and the hints' colours are the look's own fixed values.
  const axe = { disable: ['color-contrast'] };
  for (const [language, about, send] of [
    ['zh-CN', '关于', '提交反馈'],
    ['en', 'About', 'Send feedback'],
  ]) {
    await t.setStorage(page, {});
    await page.goto(t.url('/preference'));
    await page.locator(SIDEBAR).waitFor();
    if (language === 'en') {
      await page.getByRole('button', { name: '通用设置' }).click();
      await page.getByRole('combobox', { name: '语言' }).click();
      await page.getByRole('option', { name: 'English' }).click();
      await page.getByRole('button', { name: 'General' }).waitFor();
    }
    const sidebar = await page.$eval(SIDEBAR, (s) => ({ scroll: s.scrollHeight, client: s.clientHeight }));
    assert.ok(sidebar.scroll <= sidebar.client, `${language}: the sidebar scrolls (${sidebar.scroll} > ${sidebar.client})`);
    const buttons = page.locator(`${SIDEBAR} nav button`);
    assert.equal(await buttons.count(), 7);
    for (let i = 0; i < 7; i += 1) {
      const box = await buttons.nth(i).boundingBox();
      assert.ok(inView(box), `${language}: section ${i + 1} below the fold: ${JSON.stringify(box)}`);
    }
    assert.ok(inView(await page.getByRole('button', { name: about }).boundingBox()), `${language}: ${about}`);
    await t.assertAccessible(page, axe);
    for (let i = 0; i < 7; i += 1) {
      await buttons.nth(i).click();
      await waitFor(async () => (await buttons.nth(i).getAttribute('aria-current')) === 'page', { message: `section ${i + 1}` });
      await t.screenshot(page, `preference-section-${i + 1}-${language}`);
    }

    await page.locator('main > button').click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    // Measured once its opening animation has ended.
    await waitFor(() => page.evaluate(() => document.getAnimations().every((a) => a.playState !== 'running')), { message: 'dialog settled' });
    const button = await dialog.getByRole('button', { name: send }).boundingBox();
    const frame = await dialog.boundingBox();
    assert.ok(inView(button), `${language}: ${send} below the fold: ${JSON.stringify(button)}`);
    // Inside the dialog's own box, with room to spare for its rounded edge.
    assert.ok(button.y + button.height <= frame.y + frame.height - 12, `${language}: ${send} clipped: ${JSON.stringify({ button, frame })}`);
    // Its shadow too: the box that scrolls the dialog's body must not cut it off.
    const room = await dialog.getByRole('button', { name: send }).evaluate((b) => {
      let box = b.parentElement;
      while (box && getComputedStyle(box).overflowY === 'visible') box = box.parentElement;
      const shadow = getComputedStyle(b).boxShadow.match(/-?[\d.]+px/g) ?? [];
      return box.getBoundingClientRect().bottom - b.getBoundingClientRect().bottom - parseFloat(shadow[1] ?? '0');
    });
    assert.ok(room >= 0, `${language}: the scroll box cuts ${-room} px off ${send}`);
    const scrolls = await page.evaluate(() =>
      [...document.querySelectorAll('[role="dialog"], [role="dialog"] *')].some((e) => e.scrollHeight > e.clientHeight + 1 && getComputedStyle(e).overflowY !== 'visible'),
    );
    assert.equal(scrolls, false, `${language}: the dialog scrolls`);
    await t.assertAccessible(page, { ...axe, include: '[role="dialog"]' });
    await t.screenshot(page, `preference-feedback-${language}`);
    await page.keyboard.press('Escape');
  }
}, { timeout: 120000 });

test('a window made hidden sets itself up but draws nothing, nor loads what draws, until first shown; the profile then shows its credits at once', async (t) => {
  const { alice } = t.fixtures.users;
  const page = await t.shellPage('preference', { viewport: VIEWPORT });
  // The window starts hidden, as the shell creates it.
  await page.addInitScript(() => {
    window.__hidden = true;
    Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (window.__hidden ? 'hidden' : 'visible') });
  });
  await t.setStorage(page, { access_token: t.backend.login(alice.email) });
  const credits = () => t.backend.requestLog.filter((r) => r.path === '/api/v1/credits/me').length;
  await page.goto(t.url('/preference'));
  await waitFor(async () => (await page.title()) === '偏好设置', { message: 'the window set-up ran' });
  await waitFor(() => credits() === 1, { message: 'the credits were fetched while hidden' });
  assert.deepEqual(
    await page.evaluate(() => [document.getElementById('root').childElementCount, document.body.className]),
    [0, 'preference-window'],
  );
  // Nor has it fetched the code that draws it.
  const viewCode = () =>
    page.evaluate(() => performance.getEntriesByType('resource').some((e) => /\/assets\/PreferenceView-[^/]*\.js$/.test(e.name)));
  assert.equal(await viewCode(), false);

  // Later reads are held: what the first view shows is what was fetched while hidden.
  const held = t.backend.inject({ method: 'GET', path: '/api/v1/credits/me', hold: true, times: 0 });
  await page.evaluate(() => {
    window.__hidden = false;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.locator(SIDEBAR).waitFor();
  await page.getByTestId('profile-credits').waitFor();
  assert.match(await page.getByTestId('profile-credits').textContent(), /积分余额: \d+/);
  assert.equal(await viewCode(), true);
  t.backend.releaseHeld(held);
});
