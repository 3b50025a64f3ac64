// The console's pages when the server fails them: a user list that breaks after its first page,
// refused tokens on the settings actions, validation answers and dropped connections.
import { test, assert, waitFor, waitForRoute, requestsTo } from '../../../tests/e2e/harness.mjs';

const GENERIC = '出错了，请稍后重试';
const toastTexts = (page) => page.$$eval('[data-purrbox-notify-root] output', (list) => list.map((o) => o.innerText));
const toastShown = (page, text, what) => waitFor(async () => (await toastTexts(page)).includes(text), { message: `${what}: toast "${text}"` });

async function open(t, page, who, path) {
  await t.setStorage(page, { access_token: t.backend.login(t.fixtures.users[who].email) });
  await page.goto(t.url(path));
  await waitForRoute(page, path);
}

test('a later page of the user list fails: the first page shows, then the error page', async (t) => {
  t.backend.seed({ users: Array.from({ length: 250 }, (_, i) => ({ email: `many${String(i).padStart(3, '0')}@purrbox.test` })) });
  t.backend.inject({ operation: 'readUsers', search: '?skip=100&limit=100', status: 500, detail: 'boom', times: 0 });
  const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.admin.email) } });
  await page.goto(t.url('/admin'));
  await page.getByTestId('paging-bar').getByText(/of\s*100\s*entries/).waitFor({ timeout: 30000 });
  // The list is retried from its start, then given up: the root error page, never an empty list.
  await page.getByTestId('error-component').waitFor({ timeout: 60000 });
  assert.equal(await page.getByText('No results found.').count(), 0);
  const reads = requestsTo(t, '/api/v1/users/', 'GET').map((r) => r.search);
  assert.ok(reads.filter((s) => s === '?skip=100&limit=100').length >= 2, `the failing page asked again: ${reads}`);
  assert.ok(!reads.includes('?skip=200&limit=100'), 'nothing past the failed page');
  assert.equal(await page.evaluate(() => location.pathname), '/admin');
}, { timeout: 90000 });

// What each settings action does in the page, given the page on "/settings".
const SETTINGS_ACTIONS = {
  'profile save': {
    operation: 'updateUserMe',
    async run(page) {
      await page.getByRole('button', { name: 'Edit' }).click();
      await page.getByLabel('Full name').fill('Alice Changed');
      await page.getByRole('button', { name: 'Save' }).click();
    },
    // Still editing, with what was typed.
    async kept(page) {
      return (await page.getByRole('button', { name: 'Save' }).count()) === 1 && (await page.getByLabel('Full name').inputValue()) === 'Alice Changed';
    },
  },
  'password change': {
    operation: 'updatePasswordMe',
    async run(page) {
      await page.getByRole('tab', { name: 'Password' }).click();
      await page.getByTestId('current-password-input').fill('alice-password');
      await page.getByTestId('new-password-input').fill('brand-new-pass');
      await page.getByTestId('confirm-password-input').fill('brand-new-pass');
      await page.getByRole('button', { name: 'Update Password' }).click();
    },
    async kept(page) {
      return (await page.getByTestId('new-password-input').inputValue()) === 'brand-new-pass';
    },
  },
  'account deletion': {
    operation: 'deleteUserMe',
    async run(page) {
      await page.getByRole('tab', { name: 'Danger zone' }).click();
      await page.getByRole('button', { name: 'Delete Account' }).click();
      await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    },
    async kept(page) {
      return (await page.getByRole('dialog', { name: 'Confirmation Required' }).count()) === 1;
    },
  },
};

test('settings actions: a refused token logs out; a refused action keeps the session and says why', async (t) => {
  const page = await t.browserPage();
  const credentials = { detail: { error: 'CREDENTIALS_INVALID' } };
  // [action, status, body, logs out, text when it does not]
  const CASES = [
    ['profile save', 401, { detail: 'Not authenticated' }, true],
    ['profile save', 403, credentials, true],
    ['password change', 401, { detail: 'Not authenticated' }, true],
    ['password change', 403, credentials, true],
    ['account deletion', 403, credentials, true],
    ['account deletion', 403, { detail: { error: 'SUPERUSER_CANNOT_DELETE_SELF' } }, false, '超级管理员不能删除自己'],
  ];
  for (const [name, status, body, logsOut, text] of CASES) {
    const what = `${name}, ${status} ${JSON.stringify(body)}`;
    const action = SETTINGS_ACTIONS[name];
    t.backend.clearInjections();
    await open(t, page, 'alice', '/settings');
    await page.getByRole('heading', { name: 'User Information' }).waitFor();
    t.backend.inject({ operation: action.operation, status, body });
    await action.run(page);
    if (logsOut) {
      await waitForRoute(page, '/login');
      assert.equal(await page.evaluate(() => localStorage.getItem('access_token')), null, what);
    } else {
      await toastShown(page, text, what);
      assert.equal(await page.evaluate(() => location.pathname), '/settings', what);
      assert.ok(await page.evaluate(() => localStorage.getItem('access_token')), `${what}: token kept`);
      assert.ok(await action.kept(page), `${what}: the dialog or form stays`);
    }
  }
}, { timeout: 120000 });

const ADD_USER = {
  operation: 'createUser',
  async run(page) {
    await page.getByRole('button', { name: 'Add User' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByPlaceholder('Email').fill('dora@purrbox.test');
    await dialog.getByPlaceholder('Password').nth(0).fill('dora-password');
    await dialog.getByPlaceholder('Password').nth(1).fill('dora-password');
    await dialog.getByRole('button', { name: 'Save' }).click();
  },
  async kept(page) {
    const dialog = page.getByRole('dialog', { name: 'Add User' });
    return (await dialog.count()) === 1 && (await dialog.getByPlaceholder('Email').inputValue()) === 'dora@purrbox.test';
  },
};

test('a validation answer shows its first message, a dropped connection the generic text; the form stays', async (t) => {
  const page = await t.browserPage({ viewport: { width: 1280, height: 900 } });
  const invalid = {
    status: 422,
    body: { detail: [{ loc: ['body', 'email'], msg: 'value is not a valid email address', type: 'value_error' }, { loc: ['body'], msg: 'second problem', type: 'value_error' }] },
  };
  // Chromium sends a dropped POST or PATCH again (up to twice over reused connections): every
  // attempt is dropped, until the next case clears the rule.
  const dropped = { drop: true, times: 0 };
  // [page, who, action, server rule, text]
  const CASES = [
    ['/settings', 'alice', SETTINGS_ACTIONS['profile save'], invalid, 'value is not a valid email address'],
    ['/settings', 'alice', SETTINGS_ACTIONS['profile save'], dropped, GENERIC],
    ['/settings', 'alice', SETTINGS_ACTIONS['password change'], invalid, 'value is not a valid email address'],
    ['/settings', 'alice', SETTINGS_ACTIONS['password change'], dropped, GENERIC],
    ['/admin', 'admin', ADD_USER, invalid, 'value is not a valid email address'],
    ['/admin', 'admin', ADD_USER, dropped, GENERIC],
  ];
  for (const [path, who, action, rule, text] of CASES) {
    const what = `${path} ${action.operation} ${JSON.stringify(rule).slice(0, 40)}`;
    t.backend.clearInjections();
    await open(t, page, who, path);
    await page.locator('h1').first().waitFor();
    t.backend.inject({ operation: action.operation, ...rule });
    await action.run(page);
    await toastShown(page, text, what);
    assert.ok(!(await toastTexts(page)).includes('second problem'), what);
    assert.ok(await action.kept(page), `${what}: the dialog or form stays`);
    assert.equal(await page.evaluate(() => location.pathname), path, what);
  }
  assert.equal(t.backend.world.findUserByEmail('dora@purrbox.test'), undefined);
}, { timeout: 120000 });
