// "/dashboard" and "/settings" against the fake back end: the greeting, the profile's edit mode
// and what it sends, the password change, and deleting the own account.
import { test, assert, waitFor, waitForRoute, requestsTo } from '../../../tests/e2e/harness.mjs';

const ME = '/api/v1/users/me';
const toastTexts = (page) => page.$$eval('[data-purrbox-notify-root] output', (list) => list.map((o) => o.innerText));
const toastShown = (page, text) => waitFor(async () => (await toastTexts(page)).includes(text), { message: `toast "${text}"` });

async function openAs(t, who, path) {
  const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users[who].email) } });
  await page.goto(t.url(path));
  await waitForRoute(page, path);
  return page;
}

test('carol: greeted by her address, "N/A" as her name', async (t) => {
  const page = await openAs(t, 'carol', '/dashboard');
  await page.getByRole('heading', { name: 'Hi, carol@purrbox.test' }).waitFor();
  await page.getByText('Welcome back, nice to see you again!!!').waitFor();
  await page.goto(t.url('/settings'));
  await page.getByRole('heading', { name: 'User Information' }).waitFor();
  await page.getByText('N/A', { exact: true }).waitFor();
});

test('profile: Save waits for a change, the address alone is sent, a taken one keeps editing, a tab switch ends editing', async (t) => {
  const page = await openAs(t, 'alice', '/settings');
  await page.getByRole('button', { name: 'Edit' }).click();
  const save = page.getByRole('button', { name: 'Save' });
  assert.equal(await save.isDisabled(), true);
  const name = page.getByLabel('Full name');
  await name.fill('x'.repeat(31));
  await name.blur();
  await page.getByText('Invalid input').waitFor();
  await name.fill('Alice');
  const email = page.getByLabel('Email');
  // A taken address: the server's text, still editing.
  await email.fill(t.fixtures.users.bob.email);
  await save.click();
  await toastShown(page, '该邮箱已被注册');
  assert.equal(await save.count(), 1);
  await email.fill('alice2@purrbox.test');
  await save.dblclick();
  await toastShown(page, 'User updated successfully');
  const patches = requestsTo(t, ME, 'PATCH');
  assert.deepEqual(patches.map((p) => p.body), [{ email: 'bob@purrbox.test' }, { email: 'alice2@purrbox.test' }]);
  await page.getByRole('button', { name: 'Edit' }).waitFor();
  await page.getByText('alice2@purrbox.test', { exact: true }).first().waitFor();
  // Editing, then away to "Password" and back: reading mode with the saved values.
  await page.getByRole('button', { name: 'Edit' }).click();
  await page.getByLabel('Email').fill('typed@purrbox.test');
  const profileTab = page.getByRole('tab', { name: 'My profile' });
  await profileTab.focus();
  await page.keyboard.press('ArrowRight');
  await page.getByTestId('current-password-input').waitFor();
  await page.keyboard.press('ArrowLeft');
  await page.getByRole('button', { name: 'Edit' }).waitFor();
  assert.equal(await page.getByText('typed@purrbox.test').count(), 0);
});

test('password: messages, a wrong and the same password, then a change that logs in', async (t) => {
  const { alice } = t.fixtures.users;
  const page = await openAs(t, 'alice', '/settings');
  await page.getByRole('tab', { name: 'Password' }).click();
  const [current, next, confirm] = ['current', 'new', 'confirm'].map((k) => page.getByTestId(`${k}-password-input`));
  assert.equal(await current.getAttribute('placeholder'), '••••••••');
  const update = page.getByRole('button', { name: 'Update Password' });
  await update.click();
  await page.getByText('Password confirmation is required').waitFor();
  assert.equal(await current.getAttribute('aria-invalid'), 'true');
  await next.fill('brand-new-pass');
  await confirm.fill('brand-new-paws');
  await page.getByText("The passwords don't match").waitFor();
  await confirm.fill('brand-new-pass');
  await current.fill('wrong-password');
  await update.click();
  await toastShown(page, '当前密码不正确');
  assert.equal(await current.inputValue(), 'wrong-password');
  await current.fill(alice.password);
  await next.fill(alice.password);
  await confirm.fill(alice.password);
  await update.click();
  await toastShown(page, '新密码不能与当前密码相同');
  await next.fill('brand-new-pass');
  await confirm.fill('brand-new-pass');
  await update.dblclick();
  await toastShown(page, 'Password updated successfully');
  assert.equal(requestsTo(t, `${ME}/password`, 'PATCH').length, 3);
  assert.equal(await current.inputValue(), '');
  const form = new FormData();
  form.set('username', alice.email);
  form.set('password', 'brand-new-pass');
  const answer = await fetch(`${t.backend.origin}/api/v1/login/access-token`, { method: 'POST', body: form });
  assert.equal(answer.status, 200);
});

test('delete account: alice ends on "/login" without her token; admin is refused and stays', async (t) => {
  const page = await openAs(t, 'alice', '/settings');
  await page.getByRole('tab', { name: 'Danger zone' }).click();
  await page.getByRole('button', { name: 'Delete Account' }).click();
  const dialog = page.getByRole('dialog', { name: 'Confirmation Required' });
  await dialog.waitFor();
  assert.match(await dialog.innerText(), /All your account data will be permanently deleted\. If you are sure, please click "Confirm" to proceed\. This action cannot be undone\./);
  await page.evaluate(() => (window.__sameDocument = true));
  await dialog.getByRole('button', { name: 'Delete' }).dblclick();
  await waitForRoute(page, '/login');
  await toastShown(page, 'Your account has been successfully deleted');
  assert.equal(await page.evaluate(() => localStorage.getItem('access_token')), null);
  assert.equal(await page.evaluate(() => window.__sameDocument), true, 'no page load');
  assert.equal(requestsTo(t, ME, 'DELETE').length, 1);
  const afterDelete = t.backend.requestLog.filter((r) => r.seq > requestsTo(t, ME, 'DELETE')[0].seq);
  assert.ok(afterDelete.every((r) => !r.headers.authorization), 'nothing sent with the old token');

  const admin = await openAs(t, 'admin', '/settings');
  await admin.getByRole('tab', { name: 'Danger zone' }).click();
  await admin.getByRole('button', { name: 'Delete Account' }).click();
  await admin.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await toastShown(admin, '超级管理员不能删除自己');
  assert.equal(await admin.getByRole('dialog').count(), 1);
  assert.equal(await admin.evaluate(() => location.pathname), '/settings');
  assert.ok(await admin.evaluate(() => localStorage.getItem('access_token')));
  await admin.keyboard.press('Escape');
  await waitFor(async () => (await admin.getByRole('dialog').count()) === 0, { message: 'closed by Esc' });
  // The dialog hands the focus back a frame after it has gone.
  await waitFor(async () => (await admin.evaluate(() => document.activeElement?.textContent)) === 'Delete Account', {
    message: 'focus back on the trigger',
  });
}, { timeout: 90000 });
