// The session through the real pages: log-in against the back end, the bearer header, the
// redirect home, and the end of a session whose token the server refuses.
import { test, assert, waitFor, requestsTo } from '../../../tests/e2e/harness.mjs';

const storedToken = (page) => page.evaluate(() => localStorage.getItem('access_token'));

async function logIn(page, email, password) {
  await page.getByTestId('email-input').fill(email);
  await page.getByTestId('password-input').fill(password);
  await page.getByRole('button', { name: '登录', exact: true }).click();
}

/** Marks the current document, so a full page load can be told from an in-page navigation. */
const mark = (page) => page.evaluate(() => {
  window.__e2eMark = true;
});
const isMarked = (page) => page.evaluate(() => window.__e2eMark === true);

test('log-in stores the token, sends it as bearer and goes to the window\'s home', async (t) => {
  const { alice } = t.fixtures.users;
  const { main, preference } = await t.shellWindows();
  for (const [page, home] of [[main, '/'], [preference, '/preference']]) {
    await t.setStorage(page, {});
    await page.goto(t.url('/login'));
    await page.getByTestId('email-input').waitFor();
    t.backend.requestLog.length = 0;
    await logIn(page, `  ${alice.email} `, alice.password);
    await page.waitForFunction((p) => location.pathname === p, home, { timeout: 15000 });
    const token = await storedToken(page);
    assert.ok(token, 'token stored');
    const [login] = requestsTo(t, '/api/v1/login/access-token');
    assert.equal(login.headers.authorization, undefined, 'the log-in itself carries no token');
    const me = await waitFor(() => requestsTo(t, '/api/v1/users/me')[0], { message: 'GET /users/me' });
    assert.equal(me.headers.authorization, `Bearer ${token}`);
    // The session token never reaches the console.
    assert.deepEqual(t.logs().filter((line) => line.includes(token)), []);
  }
});

test('a failed log-in shows the server\'s text and stores nothing', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/login'));
  await logIn(page, t.fixtures.users.alice.email, 'wrong-password');
  const toast = page.locator('[data-purrbox-notify-root] output');
  await toast.waitFor();
  assert.equal(await toast.innerText(), '邮箱或密码错误');
  assert.equal(await storedToken(page), null);
  assert.equal(await page.evaluate(() => location.pathname), '/login');
});

test('a refused token ends the session after the query\'s retries, in that window only', async (t) => {
  const token = t.backend.login(t.fixtures.users.alice.email);
  const { main, preference } = await t.shellWindows({ clock: true });
  // The other window shows a page that does not draw again by itself (the cat page would, and
  // would then pick up the token and be refused on its own account).
  await main.goto(t.url('/login'));
  await main.getByTestId('email-input').waitFor();
  await mark(main);
  await main.evaluate((tok) => localStorage.setItem('access_token', tok), token);
  t.backend.revoke({ token });
  const meCalls = () => requestsTo(t, '/api/v1/users/me').length;
  await preference.goto(t.url('/dashboard'));
  await mark(preference);
  // First try, then retries after 1 s, 2 s and 4 s; only the fourth failure ends the session.
  for (const [wait, calls] of [[0, 1], [1000, 2], [2000, 3], [4000, 4]]) {
    if (wait) {
      assert.equal(await storedToken(preference), token, `token kept before retry ${calls - 1}`);
      assert.equal(await preference.evaluate(() => location.pathname), '/dashboard');
      await preference.clock.runFor(wait);
    }
    await waitFor(() => meCalls() >= calls, { message: `${calls} calls of /users/me` });
  }
  await preference.waitForFunction(() => location.pathname === '/login', null, { timeout: 15000 });
  assert.equal(await isMarked(preference), false, 'the login page came with a full page load');
  assert.equal(await storedToken(preference), null);
  assert.equal(meCalls(), 4);
  // The other window was not told: same document, same page.
  assert.equal(await isMarked(main), true);
  assert.equal(await main.evaluate(() => location.pathname), '/login');
});

test('three refusals and then an answer keep the session', async (t) => {
  const token = t.backend.login(t.fixtures.users.alice.email);
  const page = await t.browserPage({ storage: { access_token: token }, clock: true });
  t.backend.inject({ method: 'GET', path: '/api/v1/users/me', status: 401, detail: { error: 'INVALID_TOKEN' }, times: 3 });
  await page.goto(t.url('/dashboard'));
  await waitFor(() => requestsTo(t, '/api/v1/users/me').length > 0, { message: 'first call' });
  for (const wait of [1000, 2000, 4000]) {
    await page.clock.runFor(wait);
    await new Promise((r) => setTimeout(r, 100));
  }
  await page.getByTestId('user-menu').waitFor();
  assert.match(await page.getByTestId('user-menu').innerText(), new RegExp(t.fixtures.users.alice.email));
  assert.equal(await storedToken(page), token);
  assert.equal(await page.evaluate(() => location.pathname), '/dashboard');
});

test('a refused mutation ends the session at once, in that window only', async (t) => {
  const { main, preference } = await t.shellWindows();
  await Promise.all([main.goto(t.url('/login')), preference.goto(t.url('/preference'))]);
  await main.getByTestId('email-input').waitFor();
  await Promise.all([mark(main), mark(preference)]);
  // A token written meanwhile (the other window logged in): the refusal removes it.
  await preference.evaluate(() => localStorage.setItem('access_token', 'stale-token'));
  t.backend.inject({ method: 'POST', path: '/api/v1/login/access-token', status: 403, detail: { error: 'CREDENTIALS_INVALID' } });
  await logIn(main, t.fixtures.users.alice.email, t.fixtures.users.alice.password);
  await waitFor(async () => !(await isMarked(main).catch(() => true)), { message: 'a new document in main' });
  await main.getByTestId('email-input').waitFor();
  assert.equal(await main.evaluate(() => location.pathname), '/login');
  assert.equal(await storedToken(main), null);
  assert.equal(await isMarked(preference), true);
});
