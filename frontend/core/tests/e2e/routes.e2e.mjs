// Route tree through the real pages: guards with and without a token, titles, search
// parameter, not-found and error pages, body classes, chunks a window loads.
import { test, assert, waitFor } from '../../../tests/e2e/harness.mjs';

const CONSOLE = 'PurrBox Console';

function tokenStorage(t, who) {
  if (who === 'refused') return { access_token: 'no-such-token' };
  return who ? { access_token: t.backend.login(t.fixtures.users[who].email) } : {};
}

/** Opens `path` in an ordinary browser tab (a new one, or `page` again), with a token of `who` stored first. */
async function openAs(t, who, path, page) {
  const tab = page ?? (await t.browserPage());
  await t.setStorage(tab, tokenStorage(t, who));
  await tab.goto(t.url(path));
  return tab;
}

/** Waits until the router has settled on `path` with `title` and something drawn. */
async function settled(page, path, title) {
  await page.waitForFunction(
    ([p, ti]) => location.pathname === p && (ti === null || document.title === ti) && document.getElementById('root').childElementCount > 0,
    [path, title],
    { timeout: 15000 },
  );
}

// [path opened, stored token of, path landed on, title there]
const GUARDS = [
  ['/', null, '/', 'PurrBox'],
  ['/login', null, '/login', '登录 - PurrBox'],
  ['/login', 'alice', '/', 'PurrBox'],
  ['/signup', null, '/signup', '申请账号 - PurrBox'],
  ['/signup', 'alice', '/', 'PurrBox'],
  ['/recover-password', null, '/recover-password', `Recover Password - ${CONSOLE}`],
  ['/recover-password', 'alice', '/', 'PurrBox'],
  ['/reset-password?token=abc', null, '/reset-password', `Reset Password - ${CONSOLE}`],
  ['/reset-password', null, '/login', '登录 - PurrBox'],
  ['/reset-password?token=', null, '/login', '登录 - PurrBox'],
  ['/reset-password?token=123', null, '/login', '登录 - PurrBox'],
  ['/reset-password?token=abc', 'alice', '/', 'PurrBox'],
  ['/dashboard', null, '/login', '登录 - PurrBox'],
  ['/settings', null, '/login', '登录 - PurrBox'],
  ['/admin', null, '/login', '登录 - PurrBox'],
  ['/dashboard', 'alice', '/dashboard', 'Dashboard - PurrBox'],
  ['/settings', 'alice', '/settings', `Settings - ${CONSOLE}`],
  ['/admin', 'alice', '/', 'PurrBox'],
  ['/admin', 'admin', '/admin', `Admin - ${CONSOLE}`],
];

// The language a page is written in: the cat and the pet-styled account pages are Chinese here
// (no settings stored), the console's pages English.
const pageLanguage = (path) => (['/', '/login', '/signup'].includes(path) ? 'zh-CN' : 'en');
const documentLanguage = (page) => page.evaluate(() => document.documentElement.lang);

test('guards and titles outside the shell', async (t) => {
  const page = await t.browserPage();
  for (const [from, who, to, title] of GUARDS) {
    await openAs(t, who, from, page);
    try {
      await settled(page, to, title);
    } catch {
      assert.fail(`${from} with ${who ?? 'no'} token: landed on ${await page.evaluate(() => location.pathname)} "${await page.title()}", expected ${to} "${title}"`);
    }
    assert.equal(await page.getByTestId('not-found').count(), 0, `${from}: not-found shown`);
    await waitFor(async () => (await documentLanguage(page)) === pageLanguage(to), {
      message: `${from}: <html lang> ${await documentLanguage(page)}, expected ${pageLanguage(to)}`,
    });
  }
}, { timeout: 120000 });

test('moving between pages in one document, <html lang> follows each page', async (t) => {
  const page = await openAs(t, null, '/');
  const go = (path) =>
    page.evaluate((p) => {
      history.pushState({}, '', p);
      dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
    }, path);
  for (const [path, lang] of [
    ['/', 'zh-CN'],
    ['/recover-password', 'en'],
    ['/signup', 'zh-CN'],
    ['/no/such/page', 'en'],
    ['/login', 'zh-CN'],
    ['/preference', 'zh-CN'],
    ['/reset-password?token=abc', 'en'],
  ]) {
    await go(path);
    await waitFor(async () => (await documentLanguage(page)) === lang, { message: `${path}: ${await documentLanguage(page)}, expected ${lang}` });
  }
}, { timeout: 60000 });

test('the reset page keeps the token of its search parameter, and takes it out of the address', async (t) => {
  const page = await openAs(t, null, '/reset-password?token=abc');
  await settled(page, '/reset-password', `Reset Password - ${CONSOLE}`);
  await page.getByTestId('new-password-input').waitFor();
  // The page holds the token for its request (the reset page tests send it); the address does not.
  await waitFor(async () => (await page.evaluate(() => location.search)) === '', { message: 'the token out of the address' });
  assert.equal(await page.evaluate(() => location.pathname), '/reset-password');
});

test('"/admin" with a refused token shows the error page and keeps the token', async (t) => {
  const page = await openAs(t, 'refused', '/admin');
  await page.getByTestId('error-component').waitFor();
  assert.equal(await page.getByRole('heading').first().textContent(), 'Error');
  assert.equal(await page.evaluate(() => localStorage.getItem('access_token')), 'no-such-token');
  assert.equal(await page.getByRole('link', { name: 'Go Home' }).getAttribute('href'), '/');
});

test('an unknown path shows the not-found page; its button goes home', async (t) => {
  const page = await openAs(t, null, '/no/such/page');
  await page.getByTestId('not-found').waitFor();
  assert.match(await page.getByTestId('not-found').innerText(), /404\s+Oops!\s+The page you are looking for was not found\./);
  assert.equal(await page.evaluate(() => document.body.className), 'pet-window');
  await page.getByRole('link', { name: 'Go Back' }).click();
  await settled(page, '/', 'PurrBox');
  await t.screenshot(page, 'not-found-after-home');
});

test('below "/preference" in a browser: not-found on the preference body, home is "/preference"', async (t) => {
  const page = await openAs(t, null, '/preference/nope');
  await page.getByTestId('not-found').waitFor();
  assert.equal(await page.evaluate(() => document.body.className), 'preference-window');
  assert.equal(await page.getByRole('link', { name: 'Go Back' }).getAttribute('href'), '/preference');
  await t.screenshot(page, 'not-found-preference');
});

test('in the shell the body class follows the window, not the path', async (t) => {
  const { main, preference } = await t.shellWindows();
  await Promise.all([main.goto(t.url('/login')), preference.goto(t.url('/login'))]);
  await settled(main, '/login', '登录 - PurrBox');
  await settled(preference, '/login', '登录 - PurrBox');
  await waitFor(async () => (await main.evaluate(() => document.body.className)) === 'pet-window', { message: 'main: pet-window' });
  await waitFor(async () => (await preference.evaluate(() => document.body.className)) === 'preference-window', { message: 'preference: preference-window' });
});

test('the preference window goes home to "/preference", never to the cat', async (t) => {
  const token = t.backend.login(t.fixtures.users.alice.email);
  const { preference, main } = await t.shellWindows({ storage: { access_token: token } });
  // Guards that send a logged-in visitor home.
  for (const from of ['/login', '/signup', '/recover-password', '/reset-password?token=x', '/admin']) {
    await preference.goto(t.url(from));
    await settled(preference, '/preference', null);
  }
  await main.goto(t.url('/login'));
  await settled(main, '/', 'PurrBox');
  // The error pages' buttons. The cat page leaves first: its own queries would meet the refused
  // token below and log both windows out before the preference window's guard asks the server.
  await main.goto(t.url('/nothing-here'));
  await main.getByTestId('not-found').waitFor();
  await preference.goto(t.url('/nothing-here'));
  assert.equal(await preference.getByRole('link', { name: 'Go Back' }).getAttribute('href'), '/preference');
  await preference.evaluate(() => localStorage.setItem('access_token', 'no-such-token'));
  await preference.goto(t.url('/admin'));
  await preference.getByTestId('error-component').waitFor();
  assert.equal(await preference.getByRole('link', { name: 'Go Home' }).getAttribute('href'), '/preference');
  await preference.getByRole('link', { name: 'Go Home' }).click();
  await settled(preference, '/preference', null);
  assert.equal(await preference.getByTestId('error-component').count(), 0);
}, { timeout: 120000 });

test('the cat window never fetches the preference page or console chunks', async (t) => {
  const { main } = await t.shellWindows();
  const scripts = [];
  main.on('request', (r) => {
    if (r.resourceType() === 'script') scripts.push(new URL(r.url()).pathname);
  });
  await main.goto(t.url('/'));
  await settled(main, '/', 'PurrBox');
  await main.waitForLoadState('networkidle');
  const offending = scripts.filter((s) => /\/(preference|login|dashboard|settings|admin|recover-password|reset-password)-[^/]*\.js$/.test(s));
  assert.deepEqual(offending, [], `scripts: ${scripts.join(', ')}`);
});

test('a page chunk that cannot be fetched: one reload, then the error page', async (t) => {
  const page = await t.browserPage();
  let documents = 0;
  page.on('request', (r) => {
    if (r.resourceType() === 'document' && new URL(r.url()).pathname === '/login') documents += 1;
  });
  await page.route(/\/assets\/login-[^/]*\.js$/, (route) => route.abort());
  await page.goto(t.url('/login'));
  await page.getByTestId('error-component').waitFor({ timeout: 15000 });
  assert.equal(documents, 2, 'the document is loaded once more before giving up');
  assert.equal(await page.getByRole('link', { name: 'Go Home' }).getAttribute('href'), '/');
});

// The contrast of each text of a problem page against what is drawn behind it on the screen:
// every colour is read back through a canvas, the backdrop from the nearest box that paints one
// (the browser's white when none does).
function problemPageContrasts(testId) {
  const canvas = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  const rgba = (css) => {
    canvas.clearRect(0, 0, 1, 1);
    canvas.fillStyle = css;
    canvas.fillRect(0, 0, 1, 1);
    return [...canvas.getImageData(0, 0, 1, 1).data];
  };
  const backdrop = (el) => {
    for (let e = el; e; e = e.parentElement) {
      const c = rgba(getComputedStyle(e).backgroundColor);
      if (c[3] === 255) return c;
    }
    return [255, 255, 255, 255];
  };
  const luminance = ([r, g, b]) => {
    const lin = (v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const root = document.querySelector(`[data-testid="${testId}"]`);
  return [...root.querySelectorAll('h1, p, a')].map((el) => {
    const [fg, bg] = [luminance(rgba(getComputedStyle(el).color)), luminance(backdrop(el))];
    return { text: el.textContent, ratio: (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05) };
  });
}

test('the not-found and error pages are readable in both themes, in a browser and in the cat window', async (t) => {
  // [where, path, token of, test id, body class (none: the root's error page marks no body)]
  const cases = [
    ['browser', '/no/such/page', null, 'not-found', 'pet-window'],
    ['browser', '/preference/nope', null, 'not-found', 'preference-window'],
    ['browser', '/admin', 'refused', 'error-component', null],
    ['main', '/nothing-here', null, 'not-found', 'pet-window'],
  ];
  const tab = await t.browserPage();
  const catWindow = await t.shellPage('main');
  for (const theme of ['dark', 'light']) {
    for (const [where, path, who, testId, bodyClass] of cases) {
      const page = where === 'browser' ? tab : catWindow;
      const name = `${where} ${path} (${theme})`;
      await t.setStorage(page, { 'vite-ui-theme': theme, ...tokenStorage(t, who) });
      await page.goto(t.url(path));
      await page.getByTestId(testId).waitFor();
      await waitFor(async () => (await page.evaluate(() => document.documentElement.className)) === theme, { message: `${name}: html.${theme}` });
      const bodyClasses = () => page.evaluate(() => document.body.className);
      if (bodyClass) await waitFor(async () => (await bodyClasses()).split(' ').includes(bodyClass), { message: `${name}: body.${bodyClass}, not "${await bodyClasses()}"` });
      const contrasts = await page.evaluate(problemPageContrasts, testId);
      assert.equal(contrasts.length, 4, `${name}: ${JSON.stringify(contrasts)}`);
      for (const { text, ratio } of contrasts) assert.ok(ratio >= 4.5, `${name}: "${text}" at ${ratio.toFixed(2)}:1`);
      // The column stays in the middle of the screen, its background over the whole of it.
      const [heading, column] = await Promise.all([page.getByRole('heading').boundingBox(), page.getByTestId(testId).boundingBox()]);
      const width = page.viewportSize().width;
      assert.ok(Math.abs(heading.x + heading.width / 2 - width / 2) < 2, `${name}: ${JSON.stringify(heading)}`);
      assert.ok(column.x === 0 && column.width === width && column.height >= page.viewportSize().height, `${name}: ${JSON.stringify(column)}`);
      await t.assertAccessible(page);
      if (where === 'browser' && testId === 'not-found' && bodyClass === 'pet-window') await t.screenshot(page, `not-found-${theme}`);
    }
  }
}, { timeout: 120000 });
