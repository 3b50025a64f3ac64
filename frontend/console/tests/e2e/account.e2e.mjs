// The pet-styled "/login" and "/signup" against the fake back end: checks, one request per
// submission, the server's texts, and what is stored.
import { test, assert, waitFor, waitForRoute, requestsTo } from '../../../tests/e2e/harness.mjs';

const LOGIN = '/api/v1/login/access-token';
const APPLY = '/api/v1/support/account-applications';
const GENERIC = '出错了，请稍后重试';

const storedToken = (page) => page.evaluate(() => localStorage.getItem('access_token'));
const toastTexts = (page) => page.$$eval('[data-purrbox-notify-root] output', (list) => list.map((o) => o.innerText));
const loginButton = (page) => page.getByRole('button', { name: '登录', exact: true });

async function openLogin(t, page) {
  await t.setStorage(page, {});
  await page.goto(t.url('/login'));
  await page.getByTestId('email-input').waitFor();
}

async function fillLogin(page, email, password) {
  await page.getByTestId('email-input').fill(email);
  await page.getByTestId('password-input').fill(password);
}

test('log-in: an untrimmed address, a double click while held: one request, token stored, home', async (t) => {
  const { alice } = t.fixtures.users;
  const page = await t.browserPage();
  await openLogin(t, page);
  t.backend.inject({ method: 'POST', path: LOGIN, hold: true });
  await fillLogin(page, `  ${alice.email} `, alice.password);
  await loginButton(page).dblclick();
  await page.getByTestId('password-input').press('Enter');
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the log-in held' });
  assert.equal(requestsTo(t, LOGIN).length, 1);
  assert.equal(requestsTo(t, LOGIN)[0].body.username, alice.email, 'the address is sent trimmed');
  t.backend.releaseHeld();
  await waitForRoute(page, '/');
  const token = await storedToken(page);
  assert.ok(token);
  assert.equal(requestsTo(t, LOGIN).length, 1);
});

test('log-in checks: nothing is sent while a field is wrong; both fields are told at once', async (t) => {
  const page = await t.browserPage();
  await openLogin(t, page);
  // [e-mail, password, texts shown]
  const CASES = [
    ['', '', ['请输入邮箱', '请输入密码']],
    ['a@b', 'long-enough', ['邮箱格式不正确']],
    ['a@b.c', '1234567', ['密码至少 8 位']],
    ['a@b', 'short', ['邮箱格式不正确', '密码至少 8 位']],
  ];
  const form = page.locator('form');
  for (const [email, password, texts] of CASES) {
    await fillLogin(page, email, password);
    await loginButton(page).click();
    await waitFor(async () => {
      const shown = await form.innerText();
      return texts.every((text) => shown.includes(text));
    }, { message: `${JSON.stringify([email, password])} shows ${texts.join(', ')}` });
    for (const other of ['请输入邮箱', '邮箱格式不正确', '请输入密码', '密码至少 8 位'].filter((x) => !texts.includes(x))) {
      assert.ok(!(await form.innerText()).includes(other), `${JSON.stringify([email, password])}: no "${other}"`);
    }
  }
  assert.equal(requestsTo(t, LOGIN).length, 0);
  // The web view's own check stays on: an address it rejects never reaches the page's checks.
  await fillLogin(page, 'not an address', 'long-enough');
  await loginButton(page).click();
  assert.equal(await page.getByTestId('email-input').evaluate((el) => el.validity.valid), false);
  assert.equal(requestsTo(t, LOGIN).length, 0);
});

test('log-in failures: the server\'s text, or the generic one; nothing stored, fields kept', async (t) => {
  const { alice, bob } = t.fixtures.users;
  const page = await t.browserPage();
  // [what the server does, e-mail, password, toast]
  const CASES = [
    [null, alice.email, 'wrong-password', '邮箱或密码错误'],
    [null, bob.email, bob.password, '账号未激活'],
    [{ status: 500, body: 'upstream broke', contentType: 'text/plain' }, alice.email, alice.password, GENERIC],
    [{ drop: true, times: 0 }, alice.email, alice.password, GENERIC],
    [{ status: 200, body: { token_type: 'bearer' } }, alice.email, alice.password, GENERIC],
    [{ status: 200, body: { access_token: '', token_type: 'bearer' } }, alice.email, alice.password, GENERIC],
    [{ status: 200, body: { access_token: 42 } }, alice.email, alice.password, GENERIC],
  ];
  for (const [rule, email, password, text] of CASES) {
    await openLogin(t, page);
    t.backend.clearInjections();
    if (rule) t.backend.inject({ method: 'POST', path: LOGIN, ...rule });
    await fillLogin(page, email, password);
    await loginButton(page).click();
    await waitFor(async () => (await toastTexts(page)).includes(text), { message: `toast "${text}" for ${JSON.stringify(rule)}` });
    assert.equal(await storedToken(page), null, JSON.stringify(rule));
    assert.equal(await page.evaluate(() => location.pathname), '/login');
    assert.equal(await page.getByTestId('email-input').inputValue(), email);
    assert.equal(await page.getByTestId('password-input').inputValue(), password);
  }
}, { timeout: 120000 });

test('log-in page links: forgotten password and the application', async (t) => {
  const page = await t.browserPage();
  await openLogin(t, page);
  await page.getByRole('link', { name: '忘记密码？' }).click();
  await waitForRoute(page, '/recover-password');
  await page.goto(t.url('/login'));
  await page.getByRole('link', { name: '申请账号' }).click();
  await waitForRoute(page, '/signup');
  assert.match(await page.locator('body').innerText(), /当前暂不开放自助注册。留下邮箱，我们审核后为你开通账号。/);
  await page.getByRole('link', { name: '登录' }).click();
  await waitForRoute(page, '/login');
});

test('application: the trimmed address sent once, the toast, an emptied field; then "请输入邮箱"', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/signup'));
  const input = page.getByTestId('email-input');
  t.backend.inject({ method: 'POST', path: APPLY, hold: true });
  await input.fill('  visitor@example.test ');
  await input.press('Enter');
  await input.press('Enter');
  await page.getByRole('button', { name: '提交申请' }).click({ force: true });
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the application held' });
  t.backend.releaseHeld();
  await waitFor(async () => (await toastTexts(page)).includes('申请已提交，我们会尽快联系你'), { message: 'success toast' });
  const sent = requestsTo(t, APPLY);
  assert.equal(sent.length, 1);
  assert.deepEqual(sent[0].body, { email: 'visitor@example.test' });
  assert.equal(await input.inputValue(), '');
  await page.getByRole('button', { name: '提交申请' }).click();
  await page.getByText('请输入邮箱').waitFor();
  assert.equal(requestsTo(t, APPLY).length, 1);
});

test('application failures: a taken address, a broken server; the field keeps its text', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/signup'));
  const input = page.getByTestId('email-input');
  // [server rule, address, toast or field text]
  const CASES = [
    [null, t.fixtures.users.alice.email, '该邮箱已被注册'],
    [{ status: 500, body: '<html>oops</html>', contentType: 'text/html' }, 'new@example.test', GENERIC],
    [{ drop: true, times: 0 }, 'new@example.test', GENERIC],
  ];
  for (const [rule, email, text] of CASES) {
    t.backend.clearInjections();
    if (rule) t.backend.inject({ method: 'POST', path: APPLY, ...rule });
    await input.fill(email);
    await page.getByRole('button', { name: '提交申请' }).click();
    await waitFor(async () => (await toastTexts(page)).includes(text), { message: `toast "${text}"` });
    assert.equal(await input.inputValue(), email);
  }
  t.backend.clearInjections();
  const before = requestsTo(t, APPLY).length;
  await input.fill('a@b');
  await page.getByRole('button', { name: '提交申请' }).click();
  await page.getByText('邮箱格式不正确').waitFor();
  assert.equal(requestsTo(t, APPLY).length, before);
});

test('log-in and application: messages change only when the form is sent; a submission while one is in flight does nothing, checks included', async (t) => {
  const { alice } = t.fixtures.users;
  const page = await t.browserPage();
  await openLogin(t, page);
  const form = page.locator('form');
  await loginButton(page).click();
  await page.getByText('请输入密码').waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), '登录', 'the focus stays on the button');
  // Typing fixes nothing on screen until the next submission. The eye switch draws after the
  // typing's own work is done, so the message is read after any check it could have started.
  await fillLogin(page, alice.email, 'long-enough');
  await page.getByRole('button', { name: '显示' }).click();
  await page.getByRole('button', { name: '隐藏' }).waitFor();
  assert.ok((await form.innerText()).includes('请输入邮箱'), 'the old message stays while typing');
  assert.ok((await form.innerText()).includes('请输入密码'), 'the old message stays while typing');

  // A wrong password held at the server; meanwhile the address is emptied and the form sent again.
  t.backend.inject({ method: 'POST', path: LOGIN, hold: true });
  await fillLogin(page, alice.email, 'wrong-password');
  await loginButton(page).click();
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the log-in held' });
  assert.ok(!(await form.innerText()).includes('请输入邮箱'), 'a valid submission clears the messages');
  // The button is disabled by now, so Enter would not send; a script's submission still arrives.
  await page.getByTestId('email-input').fill('');
  await form.evaluate((element) => element.requestSubmit());
  t.backend.releaseHeld();
  await waitFor(async () => (await toastTexts(page)).includes('邮箱或密码错误'), { message: 'the server refuses' });
  assert.ok(!(await form.innerText()).includes('请输入邮箱'), 'the send in flight ran no check');
  assert.equal(requestsTo(t, LOGIN).length, 1);

  await page.goto(t.url('/signup'));
  const input = page.getByTestId('email-input');
  t.backend.inject({ method: 'POST', path: APPLY, hold: true });
  await input.fill('visitor@example.test');
  await input.press('Enter');
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the application held' });
  await input.fill('a@b');
  await page.locator('form').evaluate((element) => element.requestSubmit());
  t.backend.releaseHeld();
  await waitFor(async () => (await toastTexts(page)).includes('申请已提交，我们会尽快联系你'), { message: 'success toast' });
  assert.ok(!(await page.locator('form').innerText()).includes('邮箱格式不正确'), 'the send in flight ran no check');
  assert.equal(await input.inputValue(), '');
  assert.deepEqual(requestsTo(t, APPLY).map((r) => r.body), [{ email: 'visitor@example.test' }]);
});
