// Toast notices and the theme through the real pages.
import { test, assert, waitFor } from '../../../tests/e2e/harness.mjs';

const LOGIN = '/api/v1/login/access-token';

async function failLogIn(page) {
  await page.getByTestId('email-input').fill('alice@purrbox.test');
  await page.getByTestId('password-input').fill('wrong-password');
  await page.getByRole('button', { name: '登录', exact: true }).click();
}

const notices = (page) =>
  page.$$eval('[data-purrbox-notify-root] output', (list) =>
    list.map((o) => ({ id: o.dataset.noticeId, type: o.dataset.noticeType, leaving: o.dataset.leaving !== undefined, text: o.innerText })),
  );

test('an error toast stays 4.5 s, fades for 0.2 s and is gone', async (t) => {
  const page = await t.browserPage({ clock: true });
  await page.goto(t.url('/login'));
  await page.getByTestId('email-input').waitFor();
  await page.clock.pauseAt(Date.now() + 1000);
  await failLogIn(page);
  await waitFor(async () => (await notices(page)).length === 1, { message: 'one notice' });
  const [notice] = await notices(page);
  assert.equal(notice.type, 'error');
  assert.match(notice.id, /^purrbox-notify-\d+-1$/);
  const root = await page.$eval('[data-purrbox-notify-root]', (el) => ({ style: el.getAttribute('style'), parent: el.parentElement.tagName }));
  assert.deepEqual(root, { style: 'position:fixed;inset:0;pointer-events:none;z-index:2147483646;', parent: 'BODY' });
  await page.clock.runFor(4400);
  assert.equal((await notices(page))[0].leaving, false);
  await page.clock.runFor(150);
  assert.equal((await notices(page))[0].leaving, true);
  await page.clock.runFor(230);
  assert.deepEqual(await notices(page), []);
});

test('two toasts in the same millisecond get different ids; both show in order', async (t) => {
  const page = await t.browserPage({ clock: true });
  await page.goto(t.url('/login'));
  await page.getByTestId('email-input').waitFor();
  await page.clock.pauseAt(Date.now() + 1000);
  await failLogIn(page);
  await waitFor(async () => (await notices(page)).length === 1, { message: 'first notice' });
  await page.clock.runFor(0);
  await failLogIn(page);
  await waitFor(async () => (await notices(page)).length === 2, { message: 'second notice' });
  const [first, second] = await notices(page);
  assert.notEqual(first.id, second.id);
  assert.equal(first.id.replace(/-1$/, ''), second.id.replace(/-2$/, ''), 'same millisecond, counter differs');
  const boxes = await page.$$eval('[data-purrbox-notify-root] output', (list) => list.map((o) => o.getBoundingClientRect().top));
  assert.equal(boxes[0], 24);
  assert.ok(boxes[1] > boxes[0], 'the newer notice below');
  await t.screenshot(page, 'login-with-toasts');
});

test('a success toast stays 3 s, fades for 0.2 s and is gone', async (t) => {
  const page = await t.browserPage({ clock: true });
  await page.goto(t.url('/signup'));
  await page.getByTestId('email-input').waitFor();
  await page.clock.pauseAt(Date.now() + 1000);
  await page.getByTestId('email-input').fill('visitor@example.test');
  await page.getByRole('button', { name: '提交申请' }).click();
  await waitFor(async () => (await notices(page)).length === 1, { message: 'one notice' });
  const [notice] = await notices(page);
  assert.deepEqual([notice.type, notice.text], ['success', '申请已提交，我们会尽快联系你']);
  await page.clock.runFor(2900);
  assert.equal((await notices(page))[0].leaving, false);
  await page.clock.runFor(150);
  assert.equal((await notices(page))[0].leaving, true);
  await page.clock.runFor(230);
  assert.deepEqual(await notices(page), []);
});

test('a server text is shown as text, never as HTML', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/login'));
  const hostile = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
  t.backend.inject({ method: 'POST', path: LOGIN, status: 400, detail: hostile });
  await failLogIn(page);
  const toast = page.locator('[data-purrbox-notify-root] output');
  await toast.waitFor();
  assert.equal(await toast.innerText(), hostile);
  assert.equal(await toast.locator('img, b').count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('a notice\'s close button takes clicks; the empty notice area lets them through', async (t) => {
  const page = await t.browserPage({ clock: true });
  await page.goto(t.url('/login'));
  await page.getByTestId('email-input').waitFor();
  await failLogIn(page);
  const toast = page.locator('[data-purrbox-notify-root] output');
  await toast.waitFor();
  // The e-mail field lies under the notice root's empty part: a click reaches it.
  await page.getByTestId('email-input').click();
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), 'email-input');
  await toast.getByRole('button', { name: 'close' }).click();
  await page.clock.runFor(230);
  assert.deepEqual(await notices(page), []);
  // The notice's own timer, still to come, changes nothing.
  await page.clock.runFor(5000);
  assert.deepEqual(await notices(page), []);
});

const htmlClass = (page) => page.evaluate(() => document.documentElement.className);
const storedTheme = (page) => page.evaluate(() => localStorage.getItem('vite-ui-theme'));

test('theme: default, stored choices, and a stored value that is no choice', async (t) => {
  const page = await t.browserPage();
  // [stored value or null, class on html]
  for (const [stored, expected] of [[null, 'dark'], ['light', 'light'], ['dark', 'dark'], ['purple', 'dark'], ['', 'dark']]) {
    await t.setStorage(page, stored === null ? {} : { 'vite-ui-theme': stored });
    await page.goto(t.url('/login'));
    await page.getByTestId('email-input').waitFor();
    await waitFor(async () => (await htmlClass(page)) === expected, { message: `html "${expected}" for stored ${JSON.stringify(stored)}` });
    assert.equal(await storedTheme(page), stored, 'nothing written until a choice is made');
  }
});

test('theme: a choice made in one window is the other window\'s on its next load', async (t) => {
  const token = t.backend.login(t.fixtures.users.alice.email);
  const { main, preference } = await t.shellWindows({ storage: { access_token: token } });
  await Promise.all([main.goto(t.url('/dashboard')), preference.goto(t.url('/dashboard'))]);
  await main.getByTestId('theme-button').click();
  await main.getByTestId('light-mode').click();
  await waitFor(async () => (await htmlClass(main)) === 'light', { message: 'main light' });
  assert.equal(await storedTheme(main), 'light');
  assert.equal(await htmlClass(preference), 'dark', 'no window listens for storage changes');
  await preference.reload();
  await preference.getByTestId('theme-button').waitFor();
  await waitFor(async () => (await htmlClass(preference)) === 'light', { message: 'preference light after reload' });
  await t.screenshot(main, 'console-light');
});

// A server may answer with any amount of text: laid out whole, 5,000,000 characters are a notice
// millions of pixels tall and hold the window (and the other one, in the same web process) for
// many seconds. The notice shows the start of it, cut with "…", and the window answers at once.
test('a server text of 5,000,000 characters is cut short in its toast; the window answers at once', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/login'));
  await page.getByTestId('email-input').waitFor();
  const detail = '服务器出错了 server trouble '.repeat(200000).slice(0, 5_000_000);
  t.backend.inject({ method: 'POST', path: LOGIN, status: 400, detail });
  const started = Date.now();
  await failLogIn(page);
  const toast = page.locator('[data-purrbox-notify-root] output');
  await toast.waitFor({ state: 'attached', timeout: 60000 });
  // The window answers: a frame is drawn with the notice, and a key typed shows in the field.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  await page.getByTestId('email-input').press('End');
  await page.getByTestId('email-input').press('x');
  await waitFor(async () => (await page.getByTestId('email-input').inputValue()).endsWith('x'), { timeout: 60000, message: 'the typed key' });
  const answered = Date.now() - started;
  console.log(`     a 5,000,000-character error: the window answered ${answered} ms after the click`);
  const text = await toast.innerText();
  assert.ok(text.length <= 200, `the notice shows ${text.length} characters`);
  assert.ok(text.endsWith('…') && detail.startsWith(text.slice(0, -1)), `the start of the text, then "…": ${text.slice(0, 80)}`);
  const box = await toast.boundingBox();
  assert.ok(box.height < 400, `the notice is ${box.height} px tall`);
  await t.screenshot(page, 'login-with-a-long-server-text');
}, { timeout: 240000 });
