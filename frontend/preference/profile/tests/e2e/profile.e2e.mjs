// The profile section of the real preference window, against the fake back end: the login and
// application form, the logged-in view, its changes and the refusals of every shape.
import { test, assert, waitFor, requestsTo } from '../../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../../tests/e2e/malformed.mjs';
import { bodyFields, errorUnder, expectToasts, openProfile, pathname, sentTo, storedToken, toasts } from './profilePage.mjs';

const LOGIN = '/api/v1/login/access-token';
const APPLY = '/api/v1/support/account-applications';

const emailInput = (page) => page.getByTestId('login-email-input');
const passwordInput = (page) => page.getByTestId('login-password-input');
const submitButton = (page, mode) => page.getByRole('button', { name: mode === 'login' ? '登录' : '提交申请', exact: true });

async function fillForm(page, { mode, email, password }) {
  if (mode === 'apply') await page.getByRole('button', { name: '申请账号', exact: true }).click();
  await emailInput(page).fill(email);
  if (mode === 'login') await passwordInput(page).fill(password);
}

test('the form: each mode checks its fields and sends exactly what it should', async (t) => {
  const { preference: page, sent } = await openProfile(t);
  // [name, mode, e-mail, password, submit by, e-mail error, password error, request]
  const cases = [
    ['"a@b" logs in (the form is not judged)', 'login', 'a@b', 'password1', 'button', null, null, { username: 'a@b', password: 'password1' }],
    ['"a@b" is no address to apply with', 'apply', 'a@b', '', 'button', '邮箱格式不正确', null, null],
    ['blanks around the e-mail, blanks inside the password', 'login', '  alice@purrbox.test ', ' pass word 1 ', 'Enter', null, null, { username: 'alice@purrbox.test', password: ' pass word 1 ' }],
    ['an application, trimmed, by Enter', 'apply', ' new@purrbox.test  ', '', 'Enter', null, null, { email: 'new@purrbox.test' }],
    ['seven characters', 'login', 'alice@purrbox.test', '1234567', 'button', null, '密码至少 8 位', null],
    ['nothing filled in', 'login', '', '', 'Enter', '请输入邮箱', '请输入密码', null],
    ['blanks only', 'apply', '   ', '', 'button', '请输入邮箱', null, null],
  ];
  for (const [name, mode, email, password, by, emailError, passwordError, request] of cases) {
    await page.reload();
    await emailInput(page).waitFor();
    sent.length = 0;
    await fillForm(page, { mode, email, password });
    if (by === 'Enter') await (mode === 'login' ? passwordInput(page) : emailInput(page)).press('Enter');
    else await submitButton(page, mode).click();
    const path = mode === 'login' ? LOGIN : APPLY;
    if (request) {
      const [one] = await waitFor(() => sentTo(sent, path).length && sentTo(sent, path), { message: `${name}: the request` });
      assert.deepEqual(bodyFields(one), request, name);
      // Multipart for the login, JSON for the application.
      assert.match(one.headers['content-type'], mode === 'login' ? /^multipart\/form-data/ : /^application\/json/, name);
      await page.locator('[data-purrbox-notify-root] output').first().waitFor();
    } else {
      // The check ran (its errors are drawn) and nothing went out.
      const shown = mode === 'login' && !emailError ? ['login-password-input', passwordError] : ['login-email-input', emailError];
      await waitFor(async () => (await errorUnder(page, shown[0])) === shown[1], { message: `${name}: ${shown[1]}` });
      assert.deepEqual(sentTo(sent, path), [], name);
    }
    assert.equal(await errorUnder(page, 'login-email-input'), emailError, `${name}: e-mail error`);
    if (mode === 'login') assert.equal(await errorUnder(page, 'login-password-input'), passwordError, `${name}: password error`);
  }
}, { timeout: 240000 });

test('a login stores the token, reads the user with it and turns the section; the cat window uses it next', async (t) => {
  const { alice } = t.fixtures.users;
  const { preference: page, main, sent } = await openProfile(t, { cat: true });
  await page.getByTestId('preference-sidebar').getByText('未登录').waitFor();
  await t.screenshot(page, 'profile-login-panel');
  await emailInput(page).fill(alice.email);
  await passwordInput(page).fill(alice.password);
  // Twice before the page can redraw: one request.
  await submitButton(page, 'login').dblclick();
  await page.getByTestId('profile-account').waitFor({ timeout: 20000 });
  await expectToasts(page, ['登录成功']);
  const token = await storedToken(page);
  assert.ok(token);
  assert.equal(sentTo(sent, LOGIN).length, 1);
  const reads = sent.filter((r) => r.path === '/api/v1/users/me');
  assert.ok(reads.length >= 1);
  for (const read of reads) assert.equal(read.headers.authorization, `Bearer ${token}`);
  assert.equal(await pathname(page), '/preference');
  assert.match(await page.getByTestId('profile-account').innerText(), /Alice[\s\S]*alice@purrbox\.test/);
  await page.getByTestId('preference-sidebar').getByText('Alice').waitFor();
  await t.screenshot(page, 'profile-logged-in');

  // The cat window was not told, but its next requests read the stored token.
  const before = t.backend.requestLog.length;
  await main.reload();
  const catRequest = await waitFor(() => t.backend.requestLog.slice(before).find((r) => r.path.startsWith('/api/v1/')), { timeout: 15000, message: 'a request of the cat window' });
  assert.equal(catRequest.headers.authorization, `Bearer ${token}`);
}, { timeout: 90000 });

const login = { mode: 'login' };
const apply = { mode: 'apply' };
const password = { mode: 'password' };

// [name, form, inputs, injected answer or null (the server's own), toast]
const refusals = ({ alice, bob }) => [
  ['wrong password', login, [alice.email, 'not-her-password'], null, '邮箱或密码错误'],
  ['inactive account', login, [bob.email, bob.password], null, '账号未激活'],
  ['address already registered', apply, [alice.email], null, '该邮箱已被注册'],
  ['wrong current password', password, ['not-her-password', 'new-password-1', 'new-password-1'], null, '当前密码不正确'],
  ['new password same as current', password, [alice.password, alice.password, alice.password], null, '新密码不能与当前密码相同'],
  ['a validation list', login, [alice.email, alice.password], { status: 422, detail: [{ loc: ['body', 'username'], msg: 'value is not a valid email address', type: 'value_error' }] }, 'value is not a valid email address'],
  ['a code with a trait parameter', apply, ['x@purrbox.test'], { status: 422, detail: { error: 'FIELD_REQUIRED', params: { field: 'fur_color' } } }, '请填写毛色'],
  ['a plain text', login, [alice.email, alice.password], { status: 400, detail: 'Too many attempts' }, 'Too many attempts'],
  ['a blank text', password, ['old-password', 'new-password-1', 'new-password-1'], { status: 400, detail: '   ' }, '出错了，请稍后重试'],
  ['a body that is no JSON', login, [alice.email, alice.password], { status: 502, body: '<html>Bad gateway</html>', contentType: 'text/html' }, '出错了，请稍后重试'],
  // Every try dropped: the browser sends a request again once when its connection was reused.
  ['a dropped connection', apply, ['y@purrbox.test'], { drop: true, times: 0 }, '出错了，请稍后重试'],
];

async function refusalRows(t, forms) {
  const { alice } = t.fixtures.users;
  const { preference: page } = await openProfile(t);
  for (const [name, { mode }, inputs, answer, text] of refusals(t.fixtures.users).filter((row) => forms.includes(row[1]))) {
    const storage = mode === 'password' ? { access_token: t.backend.login(alice.email) } : {};
    await t.setStorage(page, storage);
    t.backend.clearInjections();
    await page.goto(t.url('/preference'));
    await page.getByTestId(mode === 'password' ? 'profile-password' : 'login-email-input').waitFor({ timeout: 20000 });
    const path = { login: LOGIN, apply: APPLY, password: '/api/v1/users/me/password' }[mode];
    if (answer) t.backend.inject({ path, method: mode === 'password' ? 'PATCH' : 'POST', ...answer });
    let fields;
    if (mode === 'password') {
      fields = ['profile-current-password', 'profile-new-password', 'profile-confirm-password'];
      for (const [i, id] of fields.entries()) await page.getByTestId(id).fill(inputs[i]);
      await page.getByRole('button', { name: '更新密码' }).click();
    } else {
      await fillForm(page, { mode, email: inputs[0], password: inputs[1] });
      fields = mode === 'login' ? ['login-email-input', 'login-password-input'] : ['login-email-input'];
      await submitButton(page, mode).click();
    }
    await expectToasts(page, [text], name);
    for (const [i, id] of fields.entries()) assert.equal(await page.getByTestId(id).inputValue(), inputs[i], `${name}: ${id} kept`);
    assert.equal(await storedToken(page), storage.access_token ?? null, `${name}: token`);
    assert.equal(await pathname(page), '/preference', name);
  }
}

test('refusals of the login and the application: one translated toast, nothing stored, the fields kept', (t) => refusalRows(t, [login, apply]), { timeout: 240000 });
test('refusals of the password change: one translated toast, the fields and the session kept', (t) => refusalRows(t, [password]), { timeout: 120000 });

test('a refused token ends the session on a change at once, but only toasts on the login request', async (t) => {
  const { alice } = t.fixtures.users;
  const { preference: page } = await openProfile(t);
  t.backend.inject({ method: 'POST', path: LOGIN, status: 401, detail: { error: 'CREDENTIALS_INVALID' } });
  await fillForm(page, { mode: 'login', email: alice.email, password: alice.password });
  await submitButton(page, 'login').click();
  await expectToasts(page, ['登录已失效，请重新登录']);
  assert.equal(await pathname(page), '/preference');
  assert.equal(await storedToken(page), null);

  await t.setStorage(page, { access_token: t.backend.login(alice.email) });
  await page.goto(t.url('/preference'));
  const input = page.getByTestId('profile-name-input');
  await input.waitFor({ timeout: 20000 });
  t.backend.inject({ method: 'PATCH', path: '/api/v1/users/me', status: 401, detail: 'Not authenticated' });
  await input.fill('Mimi');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await page.waitForFunction(() => location.pathname === '/login', null, { timeout: 15000 });
  assert.equal(await storedToken(page), null);
}, { timeout: 90000 });

test('name and password: checks send nothing, a change sends its fields and the view follows', async (t) => {
  const { alice } = t.fixtures.users;
  const { preference: page, sent } = await openProfile(t, { email: alice.email });
  const input = page.getByTestId('profile-name-input');
  assert.equal(await input.inputValue(), 'Alice');
  const save = page.getByRole('button', { name: '保存', exact: true });
  await input.fill('   ');
  await save.click();
  assert.equal(await errorUnder(page, 'profile-name-input'), '请输入昵称');
  await input.fill('  Mimi the Cat ');
  await save.dblclick();
  await expectToasts(page, ['昵称已保存']);
  const [patch] = sentTo(sent, '/api/v1/users/me');
  assert.deepEqual(bodyFields(patch), { full_name: 'Mimi the Cat' });
  assert.equal(sentTo(sent, '/api/v1/users/me').length, 1, 'the blank name and the double click sent nothing more');
  await page.getByTestId('preference-sidebar').getByText('Mimi the Cat').waitFor();
  await waitFor(async () => (await page.getByTestId('profile-account').innerText()).startsWith('Mimi the Cat'), { message: 'account card' });
  assert.equal(await input.inputValue(), 'Mimi the Cat');
  assert.equal(await errorUnder(page, 'profile-name-input'), null);

  const fields = ['profile-current-password', 'profile-new-password', 'profile-confirm-password'];
  const fill = async (values) => {
    for (const [i, id] of fields.entries()) await page.getByTestId(id).fill(values[i]);
  };
  const update = page.getByRole('button', { name: '更新密码' });
  for (const [values, error] of [
    [['1234567', 'new-password-1', 'new-password-1'], '密码至少 8 位'],
    [[alice.password, 'short', 'short'], '密码至少 8 位'],
    [[alice.password, 'new-password-1', 'new-password-2'], '两次密码不一致'],
  ]) {
    await fill(values);
    await update.click();
    assert.equal(await errorUnder(page, 'profile-confirm-password'), error, values.join(' / '));
  }
  assert.deepEqual(sentTo(sent, '/api/v1/users/me/password'), []);
  await fill([alice.password, ' new pass 1 ', ' new pass 1 ']);
  await update.dblclick();
  await waitFor(async () => (await toasts(page)).includes('密码已更新'), { timeout: 15000, message: 'the password toast' });
  const changes = sentTo(sent, '/api/v1/users/me/password');
  assert.equal(changes.length, 1);
  assert.deepEqual(bodyFields(changes[0]), { current_password: alice.password, new_password: ' new pass 1 ' });
  for (const id of fields) assert.equal(await page.getByTestId(id).inputValue(), '', `${id} emptied`);
  assert.equal(await errorUnder(page, 'profile-confirm-password'), null);

  // Drafts live as long as the section shows: coming back starts again from the user record.
  await input.fill('half typed');
  await page.getByTestId(fields[0]).fill('draft');
  const nav = page.getByTestId('preference-sidebar');
  await nav.getByRole('button', { name: '关于' }).click();
  await input.waitFor({ state: 'detached' });
  await nav.getByRole('button', { name: '个人信息' }).click();
  await input.waitFor();
  assert.equal(await input.inputValue(), 'Mimi the Cat');
  assert.equal(await page.getByTestId(fields[0]).inputValue(), '');
}, { timeout: 90000 });

test('the credits card: the user\'s balance while the summary is held, then the summary\'s figures', async (t) => {
  const { alice } = t.fixtures.users;
  t.backend.inject({ method: 'GET', path: '/api/v1/credits/me', hold: true });
  const { preference: page } = await openProfile(t, { email: alice.email });
  const card = page.getByTestId('profile-credits');
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the held summary' });
  assert.equal(await card.innerText(), '积分余额: 500\n创建静图消耗: 1 / 生成动图消耗: 100\n充值 / 购买');
  t.backend.world.prices.image_cost = 12;
  t.backend.world.prices.gif_cost = 120;
  t.backend.releaseHeld();
  await waitFor(async () => (await card.innerText()).includes('创建静图消耗: 12 / 生成动图消耗: 120'), { message: 'the summary drawn' });
  assert.equal(requestsTo(t, '/api/v1/credits/me')[0].headers.authorization?.startsWith('Bearer '), true);
}, { timeout: 60000 });

test('logging out shows a fresh login form and the guest sidebar, still on "/preference"', async (t) => {
  const { carol } = t.fixtures.users;
  const { preference: page } = await openProfile(t, { email: carol.email });
  await page.getByTestId('preference-sidebar').getByText('未命名用户').waitFor();
  assert.match(await page.getByTestId('profile-account').innerText(), /^未命名用户\ncarol@purrbox\.test/);
  await page.getByRole('button', { name: '退出登录' }).click();
  await emailInput(page).waitFor();
  assert.equal(await emailInput(page).inputValue(), '');
  assert.equal(await page.getByText('登录账号').count(), 1);
  await page.getByTestId('preference-sidebar').getByText('未登录').waitFor();
  assert.equal(await storedToken(page), null);
  assert.equal(await pathname(page), '/preference');
}, { timeout: 60000 });

test('malformed user and credits answers: the window keeps its frame and draws only the fallbacks', async (t) => {
  const { alice } = t.fixtures.users;
  const { preference: page } = await openProfile(t, { email: alice.email });
  const json = (text) => ({ body: text, contentType: 'application/json' });
  const cases = [
    // [what, answer of /users/me, answer of /credits/me, account card's name line, credits card]
    ['fields of the wrong kind',
      { body: { id: 7, email: { at: 'x' }, full_name: { zh: 'A' }, avatar: 5, credits: '9', is_superuser: 'yes' } },
      { body: { credits: { n: 1 }, image_cost: 'x', gif_cost: [3], generate_cost: {} } },
      '未命名用户', '积分余额: …\n创建静图消耗: 1 / 生成动图消耗: 100'],
    ['numbers that are no finite amounts',
      json('{"id":"u1","email":"a@b.co","full_name":["A"],"credits":1e999}'),
      json('{"credits":-1e999,"image_cost":-5,"gif_cost":-1,"generate_cost":80}'),
      '未命名用户', '积分余额: …\n创建静图消耗: 1 / 生成动图消耗: 80'],
    ['answers that are no records', { body: 'hello' }, { body: [1, 2] }, null, null],
  ];
  for (const [what, user, credits, name, figures] of cases) {
    t.backend.clearInjections();
    t.backend.inject({ method: 'GET', path: '/api/v1/users/me', status: 200, times: 0, ...user });
    t.backend.inject({ method: 'GET', path: '/api/v1/credits/me', status: 200, times: 0, ...credits });
    await page.reload();
    await page.getByTestId('preference-sidebar').getByRole('button', { name: '个人信息' }).waitFor();
    if (name === null) {
      // A user that cannot be read: the section waits, the rest of the window works.
      await page.getByTestId('profile-loading').waitFor();
      await page.getByTestId('preference-sidebar').getByRole('button', { name: '猫咪设置' }).click();
      await page.getByRole('region', { name: '猫咪设置' }).waitFor();
    } else {
      const account = page.getByTestId('profile-account');
      await waitFor(async () => (await account.innerText().catch(() => '')).startsWith(name), { message: `${what}: the name` });
      await waitFor(async () => (await page.getByTestId('profile-credits').innerText()).startsWith(figures), {
        message: `${what}: ${figures} (shown: ${await page.getByTestId('profile-credits').innerText()})`,
      });
      assert.equal(await page.getByTestId('preference-sidebar').getByText(name).count(), 1, `${what}: the sidebar's name`);
    }
    await assertNoJunk(page, what);
    // The kit's fixed colours and faded lines fall short of AA contrast everywhere: checked apart.
    if (what === 'fields of the wrong kind') {
      await t.assertAccessible(page, { disable: ['color-contrast'] });
      await t.screenshot(page, 'profile-malformed-user');
    }
  }
}, { timeout: 120000 });
