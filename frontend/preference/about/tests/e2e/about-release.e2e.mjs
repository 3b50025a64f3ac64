// The about section and the release check of the sidebar in window "preference" of the shell
// stand-in, against the fake back end: when the update dialog opens, what it says, where
// "Download" goes, and the copy button.
import { test, assert, waitFor, requestsTo } from '../../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../../tests/e2e/malformed.mjs';

const TOAST = '[data-purrbox-notify-root] output';
const checks = (t) => requestsTo(t, '/api/v1/support/app-version');

// window.open and the clipboard recorded in the page; the clipboard refuses while asked to.
function recordOpensAndClipboard() {
  window.__opened = [];
  window.open = (...args) => {
    window.__opened.push(args);
    return null;
  };
  window.__clip = [];
  window.__clipRefuse = false;
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: {
      writeText: async (text) => {
        if (window.__clipRefuse) throw new DOMException('refused', 'NotAllowedError');
        window.__clip.push(text);
      },
    },
  });
}

async function preferenceWindow(t, options = {}) {
  const page = await t.shellPage('preference', { clock: true, ...options });
  await page.addInitScript(recordOpensAndClipboard);
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  return page;
}

const nav = (page, name) => page.getByRole('button', { name, exact: true });

test('release check: when the dialog opens, once a minute at most, never again for a version put off', async (t) => {
  const page = await preferenceWindow(t);
  const dialog = page.getByRole('dialog');
  const cases = [
    { release: null, opens: false },
    { release: { version: ' 0.6.0 ', download_url: 'https://x.test/a' }, opens: false },
    { release: { version: '   ', download_url: 'https://x.test/a' }, opens: false },
    { release: { version: '0.5.0', download_url: 'https://x.test/a' }, opens: true },
    { release: { version: '0.7.0', download_url: 'https://x.test/a' }, opens: true },
    { release: { version: '0.7.0' }, status: 401, opens: false },
    // The server's text goes into the dialog as it stands, "$&" and "$'" included.
    { release: { version: "9.9.9 $& $' $1", download_url: 'https://x.test/a' }, opens: true },
    // Answers that are no release, or whose version is no text: nothing opens.
    { answer: { version: { v: '0.7.0' }, download_url: 'https://x.test/a' }, opens: false },
    { answer: { version: 7, download_url: ['https://x.test/a'] }, opens: false },
    { answer: ['0.7.0'], opens: false },
  ];
  for (const c of cases) {
    if (c.release !== undefined) t.backend.seed({ release: c.release });
    if (c.answer !== undefined) t.backend.inject({ operation: 'getAppVersion', status: 200, body: c.answer });
    if (c.status) t.backend.inject({ operation: 'getAppVersion', status: c.status, detail: 'Could not validate credentials' });
    await page.reload();
    await page.getByTestId('preference-page').waitFor();
    const before = checks(t).length;
    await nav(page, '关于').click();
    await waitFor(() => checks(t).length === before + 1, { message: `a check for ${JSON.stringify(c)}` });
    if (c.opens) {
      await dialog.waitFor();
      assert.equal(await dialog.locator('p').innerText(), `当前版本 0.6.0，最新版本 ${c.release.version}。请下载安装最新版以继续体验。`);
      if (c.release.version.includes('$')) {
        // The kit's fixed colours fall short of AA contrast everywhere: checked apart.
        await t.assertAccessible(page, { include: '[role="dialog"]', disable: ['color-contrast'] });
      }
      await dialog.getByRole('button', { name: '稍后' }).click();
      await dialog.waitFor({ state: 'detached' });
    } else {
      await waitFor(() => checks(t).at(-1).status !== 'pending', { message: 'the check answered' });
      await page.clock.runFor(100);
      assert.equal(await dialog.count(), 0, `no dialog for ${JSON.stringify(c)}`);
    }
    await assertNoJunk(page, JSON.stringify(c));
    assert.equal(page.url().endsWith('/preference'), true, 'a 401 here never logs out');
  }

  // Clicks at 0, 30 and 60 s, the active section's button included: two requests.
  t.backend.seed({ release: { version: '0.8.0', download_url: 'https://x.test/a' } });
  await page.reload();
  await page.getByTestId('preference-page').waitFor();
  const start = checks(t).length;
  await nav(page, '个人信息').click();
  await dialog.waitFor();
  await page.keyboard.press('Escape');
  await page.clock.runFor(30000);
  await nav(page, '关于').click();
  await page.clock.runFor(30000);
  await nav(page, '关于').click();
  await waitFor(() => checks(t).length === start + 2, { message: 'the second check after 60 s' });
  assert.equal(await dialog.count(), 0, 'the version put off stays put off');
  t.backend.seed({ release: { version: '0.9.0', download_url: 'https://x.test/a' } });
  await page.clock.runFor(60000);
  await nav(page, '市场').click();
  await dialog.waitFor();
  assert.equal(checks(t).length, start + 3);
}, { timeout: 240000 });

test('release check: outside the shell none is made, and the about section shows the fallbacks', async (t) => {
  t.backend.seed({ release: { version: '0.7.0', download_url: 'https://x.test/a' } });
  const page = await t.browserPage();
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  await nav(page, '关于').click();
  await page.getByText('版本 v0.1.0').waitFor();
  assert.equal(await page.locator('body').innerText().then((s) => s.includes('PurrBox v0.1.0')), true);
  await nav(page, '通用设置').click();
  assert.equal(checks(t).length, 0);
}, { timeout: 240000 });

test('download: only http(s) addresses open, trimmed, in a new window without opener or referrer', async (t) => {
  const page = await preferenceWindow(t);
  const dialog = page.getByRole('dialog');
  const cases = [
    [' https://x.test/a.exe ', ['https://x.test/a.exe', '_blank', 'noopener,noreferrer']],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['/downloads/a.exe', null],
    ['', null],
    [42, null],
  ];
  let version = 1;
  for (const [url, opened] of cases) {
    t.backend.seed({ release: { version: `1.0.${version++}`, download_url: url } });
    await page.clock.runFor(60000);
    await page.evaluate(() => {
      window.__opened = [];
    });
    await nav(page, '关于').click();
    await dialog.waitFor();
    await dialog.getByRole('button', { name: '去下载' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(await page.evaluate(() => window.__opened), opened ? [opened] : [], `download of ${JSON.stringify(url)}`);
  }
}, { timeout: 240000 });

test('about: name and version from the shell, the copy button writes two lines, the label lasts 1.5 s', async (t) => {
  const page = await preferenceWindow(t);
  await nav(page, '关于').click();
  await page.getByText('版本 v0.6.0').waitFor();
  const button = page.getByRole('button', { name: '复制软件信息' });
  // The clock stands still from here on and moves only when told.
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  await button.click();
  await page.getByRole('button', { name: '已复制' }).waitFor();
  assert.deepEqual(await page.evaluate(() => window.__clip), ['PurrBox v0.6.0\nPurrBox desktop pet']);
  await page.clock.runFor(1400);
  assert.equal(await page.getByRole('button', { name: '已复制' }).count(), 1);
  await page.clock.runFor(200);
  await button.waitFor();
  await t.screenshot(page, 'preference-about');

  // A refused write: the label stays, the generic error shows.
  await page.evaluate(() => {
    window.__clipRefuse = true;
  });
  await button.click();
  await page.locator(TOAST).filter({ hasText: '出错了，请稍后重试' }).waitFor();
  assert.equal(await page.getByRole('button', { name: '已复制' }).count(), 0);
}, { timeout: 240000 });

test('download where no browser starts: the window that asked shows the address to copy, accessibly', async (t) => {
  const { preference: page, shell } = await t.shellWindows();
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  await waitFor(() => shell.model.listenerCount('preference', 'purrbox-open-failed') > 0, { message: 'listening' });
  const url = 'https://purrbox.test/download/0.7.0';
  shell.model.failWebAddress('preference', url);
  const notice = page.locator(TOAST);
  await notice.waitFor();
  assert.equal(await notice.innerText(), `没有能打开此地址的浏览器，请复制后在浏览器中打开：${url}`);
  assert.equal(await notice.getAttribute('data-notice-type'), 'error');
  // The address can be selected whole, to copy it.
  const selected = await notice.evaluate((n) => {
    const range = document.createRange();
    range.selectNodeContents(n.querySelector('span:nth-child(2)'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    return getSelection().toString();
  });
  assert.ok(selected.endsWith(url), selected);
  await t.assertAccessible(page, { include: '[data-purrbox-notify-root]' });
  console.log(`     screenshot: ${await t.screenshot(page, 'preference-no-browser-notice')}`);
});
