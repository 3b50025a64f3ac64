// Password recovery and reset against the fake back end: schema messages, one request per
// submission, the server's texts, and a reset token that stays in the reset request's body.
import { test, assert, waitFor, waitForRoute, requestsTo } from '../../../tests/e2e/harness.mjs';

const RESET = '/api/v1/reset-password/';
const recoveryPath = (email) => `/api/v1/password-recovery/${encodeURIComponent(email)}`;
const toastTexts = (page) => page.$$eval('[data-purrbox-notify-root] output', (list) => list.map((o) => o.innerText));
const rowMessage = (page, testId) =>
  page.getByTestId(testId).evaluate((input) => {
    const row = input.closest('[data-slot="form-item"]');
    return row?.querySelector('[data-slot="form-message"]')?.textContent ?? null;
  });

async function newResetToken(t, email) {
  const before = t.backend.passwordResets().length;
  const answer = await fetch(`${t.backend.origin}${recoveryPath(email)}`, { method: 'POST' });
  assert.equal(answer.status, 200);
  return t.backend.passwordResets()[before].token;
}

test('recovery: "Invalid input" sends nothing; a valid address once, toast, emptied form', async (t) => {
  const { alice } = t.fixtures.users;
  const page = await t.browserPage();
  await page.goto(t.url('/recover-password'));
  const input = page.getByTestId('email-input');
  await page.getByRole('button', { name: 'Continue' }).click();
  await waitFor(async () => (await rowMessage(page, 'email-input')) === 'Invalid input', { message: '"Invalid input"' });
  assert.equal(await input.getAttribute('aria-invalid'), 'true');
  // After the first submission every change validates again.
  await input.fill(alice.email);
  await waitFor(async () => (await rowMessage(page, 'email-input')) === null, { message: 'message gone on change' });
  t.backend.inject({ method: 'POST', path: recoveryPath(alice.email), hold: true });
  await input.press('Enter');
  await input.press('Enter');
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the recovery held' });
  assert.equal(await page.getByRole('button', { name: 'Continue' }).isDisabled(), true);
  t.backend.releaseHeld();
  await waitFor(async () => (await toastTexts(page)).includes('Password recovery email sent successfully'), { message: 'success toast' });
  assert.equal(requestsTo(t, recoveryPath(alice.email), 'POST').length, 1);
  assert.equal(await input.inputValue(), '');
  assert.equal(t.backend.passwordResets().length, 1);
});

test('recovery failures: unknown address, broken server; the field keeps its text', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/recover-password'));
  const input = page.getByTestId('email-input');
  // The browser sends a request again when a reused connection drops: every try drops until cleared.
  const CASES = [
    [null, 'nobody@purrbox.test', '用户不存在'],
    [{ status: 500, body: 'no', contentType: 'text/plain' }, 'alice@purrbox.test', '出错了，请稍后重试'],
    [{ drop: true, times: 0 }, 'alice@purrbox.test', '出错了，请稍后重试'],
  ];
  for (const [rule, email, text] of CASES) {
    t.backend.clearInjections();
    if (rule) t.backend.inject({ method: 'POST', path: recoveryPath(email), ...rule });
    await input.fill(email);
    await page.getByRole('button', { name: 'Continue' }).click();
    await waitFor(async () => (await toastTexts(page)).includes(text), { message: `toast "${text}"` });
    assert.equal(await input.inputValue(), email, `${JSON.stringify(rule)}: ${JSON.stringify(await toastTexts(page))} ${JSON.stringify(t.backend.requestLog.map((r) => [r.path, r.status]))}`);
  }
});

test('reset: messages on blur and then on change; the mismatch under the confirmation only', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/reset-password?token=whatever'));
  const next = page.getByTestId('new-password-input');
  const confirm = page.getByTestId('confirm-password-input');
  await next.focus();
  await confirm.focus();
  await waitFor(async () => (await rowMessage(page, 'new-password-input')) === 'Password is required', { message: 'required on blur' });
  await next.fill('abc');
  await next.blur();
  await waitFor(async () => (await rowMessage(page, 'new-password-input')) === 'Password must be at least 8 characters', { message: 'length' });
  // [new, confirmation, message under new, message under confirmation]
  const CASES = [
    ['12345678', '', null, 'Password confirmation is required'],
    ['12345678', '12345679', null, "The passwords don't match"],
    ['', '', 'Password is required', 'Password confirmation is required'],
    ['new-secret', 'new-secret', null, null],
  ];
  for (const [a, b, underNew, underConfirm] of CASES) {
    await next.fill(a);
    await confirm.fill(b);
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await waitFor(
      async () => (await rowMessage(page, 'new-password-input')) === underNew && (await rowMessage(page, 'confirm-password-input')) === underConfirm,
      { message: `${JSON.stringify([a, b])} → ${JSON.stringify([underNew, underConfirm])}` },
    );
    if (underNew === null && underConfirm === null) break;
  }
  // The last case was valid and was sent: a spent or unknown token.
  await waitFor(async () => (await toastTexts(page)).includes('链接无效或已过期'), { message: 'invalid token toast' });
  assert.equal(await next.inputValue(), 'new-secret', 'the form keeps its values');
  assert.equal(requestsTo(t, RESET).length, 1);
});

test('reset with a real token: body keys, one request, toast, "/login", the new password works; spent afterwards', async (t) => {
  const { alice } = t.fixtures.users;
  const token = await newResetToken(t, alice.email);
  t.backend.requestLog.length = 0;
  const page = await t.browserPage();
  const otherOrigins = [];
  page.on('request', (r) => {
    const origin = new URL(r.url()).origin;
    if (origin !== t.appOrigin && origin !== t.backend.origin) otherOrigins.push(r.url());
  });
  await page.goto(t.url(`/reset-password?token=${encodeURIComponent(token)}&from=mail#top`));
  await page.getByTestId('new-password-input').waitFor();
  // Once read, the token leaves the address: the entry is replaced, nothing else of it changes.
  const entries = await page.evaluate(() => history.length);
  await waitFor(async () => !(await page.evaluate(() => location.href)).includes(token), { message: 'the token out of the address' });
  assert.equal(await page.evaluate(() => `${location.pathname}${location.search}${location.hash}`), '/reset-password?from=mail#top');
  assert.equal(await page.evaluate(() => history.length), entries);
  await t.assertAccessible(page);
  await page.getByTestId('new-password-input').fill('brand-new-secret');
  await page.getByTestId('confirm-password-input').fill('brand-new-secret');
  // The eye button by keyboard: Space shows, Space hides.
  await page.getByTestId('new-password-input').press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Show password');
  await page.keyboard.press('Space');
  assert.equal(await page.getByTestId('new-password-input').getAttribute('type'), 'text');
  await page.keyboard.press('Space');
  assert.equal(await page.getByTestId('new-password-input').getAttribute('type'), 'password');
  t.backend.inject({ method: 'POST', path: RESET, hold: true });
  await page.getByTestId('confirm-password-input').press('Enter');
  await page.getByTestId('confirm-password-input').press('Enter');
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the reset held' });
  assert.equal(await page.getByRole('button', { name: 'Reset Password' }).isDisabled(), true);
  t.backend.releaseHeld();
  await waitForRoute(page, '/login');
  assert.ok((await toastTexts(page)).includes('Password updated successfully'));
  // Back in the history: the reset entry holds no token, so it leads to the login again.
  await page.goBack();
  await waitForRoute(page, '/login');
  assert.ok(!(await page.evaluate(() => location.href)).includes(token));
  const sent = requestsTo(t, RESET);
  assert.equal(sent.length, 1);
  assert.deepEqual(Object.keys(sent[0].body).sort(), ['new_password', 'token']);
  assert.equal(sent[0].body.token, token);
  assert.equal(t.backend.passwordResets()[0].used, true);

  // The token went nowhere else: no referer, no other request, title, toast or console line.
  for (const entry of t.backend.requestLog) {
    assert.ok(!JSON.stringify(entry.headers).includes(token), `${entry.method} ${entry.path}: a header holds the token`);
    assert.ok(!entry.path.includes(token) && !entry.search.includes(token), `${entry.path}${entry.search}`);
  }
  assert.deepEqual(otherOrigins, []);
  assert.deepEqual(t.logs().filter((line) => line.includes(token)), []);
  assert.ok(!(await toastTexts(page)).some((text) => text.includes(token)));

  // Log in with the new password.
  await page.getByTestId('email-input').fill(alice.email);
  await page.getByTestId('password-input').fill('brand-new-secret');
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await waitForRoute(page, '/');
  assert.ok(await page.evaluate(() => localStorage.getItem('access_token')));

  // The same link again: spent.
  await t.setStorage(page, {});
  await page.goto(t.url(`/reset-password?token=${encodeURIComponent(token)}`));
  await page.getByTestId('new-password-input').fill('another-secret');
  await page.getByTestId('confirm-password-input').fill('another-secret');
  await page.getByRole('button', { name: 'Reset Password' }).click();
  await waitFor(async () => (await toastTexts(page)).includes('链接无效或已过期'), { message: 'spent token toast' });
  assert.equal(await page.evaluate(() => location.pathname), '/reset-password');
  assert.equal(await page.getByTestId('new-password-input').inputValue(), 'another-secret');
}, { timeout: 90000 });

test('the page sends at most its origin as referrer', async (t) => {
  const page = await t.browserPage();
  const referers = [];
  page.on('request', (r) => {
    const referer = r.headers().referer;
    if (referer) referers.push(referer);
  });
  await page.goto(t.url('/reset-password?token=secret-token-value'));
  await page.getByTestId('new-password-input').waitFor();
  assert.equal(await page.evaluate(() => document.referrer === '' && document.querySelector('meta[name="referrer"]')?.content), 'strict-origin');
  await page.waitForLoadState('networkidle');
  assert.ok(referers.length > 0, 'scripts and pictures were fetched');
  // Tab order: each field, then its eye button, then the submit button and the way back.
  await page.getByTestId('new-password-input').focus();
  const order = [];
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => {
      const el = document.activeElement;
      return el?.dataset.testid ?? el?.getAttribute('aria-label') ?? el?.textContent?.trim();
    }));
  }
  assert.deepEqual(order, ['Show password', 'confirm-password-input', 'Show password', 'Reset Password', 'Log in']);
  for (const referer of referers) assert.equal(referer, `${t.appOrigin}/`, `referer ${referer}`);
});

const messageUnder = (input) =>
  input.evaluate((el) => el.closest('[data-slot="form-item"]')?.querySelector('[data-slot="form-message"]')?.textContent ?? null);

// Every form whose whole-form rule compares a password with its confirmation: how to reach it,
// its two fields, its submit button and the request it must not send.
const CONFIRMING_FORMS = [
  {
    name: 'the reset page',
    async open(t) {
      const page = await t.browserPage();
      await page.goto(t.url('/reset-password?token=whatever'));
      return { page, form: page.locator('form'), first: page.getByTestId('new-password-input'), confirm: page.getByTestId('confirm-password-input'), submit: 'Reset Password' };
    },
    request: [RESET, 'POST'],
    beforeSending: true,
  },
  {
    name: 'the settings password tab',
    async open(t) {
      const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.alice.email) } });
      await page.goto(t.url('/settings'));
      await page.getByRole('tab', { name: 'Password' }).click();
      return { page, form: page.locator('form'), first: page.getByTestId('new-password-input'), confirm: page.getByTestId('confirm-password-input'), submit: 'Update Password' };
    },
    request: ['/api/v1/users/me/password', 'PATCH'],
  },
  {
    name: 'the add user dialog',
    async open(t) {
      const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.admin.email) } });
      await page.goto(t.url('/admin'));
      await page.getByRole('button', { name: 'Add User' }).click();
      const form = page.getByRole('dialog', { name: 'Add User' });
      // Its required address is the web view's to check first: without one nothing is submitted.
      await form.getByPlaceholder('Email').fill('dora@purrbox.test');
      return { page, form, first: form.getByPlaceholder('Password').nth(0), confirm: form.getByPlaceholder('Password').nth(1), submit: 'Save' };
    },
    request: ['/api/v1/users/', 'POST'],
    beforeSending: true,
  },
  {
    name: 'the edit user dialog',
    async open(t) {
      const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.admin.email) } });
      await page.goto(t.url('/admin'));
      await page.locator('tbody tr', { hasText: 'bob@purrbox.test' }).getByTestId('user-actions').click();
      await page.getByRole('menuitem', { name: 'Edit User' }).click();
      const form = page.getByRole('dialog', { name: 'Edit User' });
      return { page, form, first: form.getByPlaceholder('Password').nth(0), confirm: form.getByPlaceholder('Password').nth(1), submit: 'Save' };
    },
    request: ['/api/v1/users/', 'PATCH'],
  },
];

test('a mismatch follows both password fields: fixing either one clears it, in every form that confirms a password', async (t) => {
  const MISMATCH = "The passwords don't match";
  for (const { name, open, request, beforeSending } of CONFIRMING_FORMS) {
    const { page, form, first, confirm, submit } = await open(t);
    const shot = (state) => t.screenshot(page, `mismatch-${name.replace(/^the /, '').replace(/ /g, '-')}-${state}`);
    const under = (want, what) => waitFor(async () => (await messageUnder(confirm)) === want, { message: `${name}: ${what}: ${JSON.stringify(want)} under the confirmation` });
    if (beforeSending) {
      // Before any submission: a row the user has not been to says nothing when the first changes.
      await first.fill('first-secret');
      await first.blur();
      await waitFor(async () => (await messageUnder(first)) === null, { message: `${name}: the first field passes` });
      assert.equal(await messageUnder(confirm), null, `${name}: the untouched confirmation stays quiet`);
      await confirm.fill('other-secret');
      await confirm.blur();
      await under(MISMATCH, 'the confirmation left with another password');
      await first.fill('other-secret');
      await under(null, 'the first field fixed before sending');
    }
    await first.fill('first-secret');
    await confirm.fill('other-secret');
    await form.getByRole('button', { name: submit, exact: true }).click();
    await under(MISMATCH, 'sent with two passwords');
    await t.assertAccessible(page);
    await shot('sent');
    await first.fill('other-secret');
    await under(null, 'the first field fixed to match');
    await shot('fixed');
    await first.fill('third-secret');
    await under(MISMATCH, 'the first field changed again');
    await confirm.fill('third-secret');
    await under(null, 'the confirmation fixed');
    const [path, method] = request;
    assert.equal(t.backend.requestLog.filter((r) => r.method === method && r.path.startsWith(path)).length, 0, `${name}: nothing sent`);
  }
}, { timeout: 90000 });
