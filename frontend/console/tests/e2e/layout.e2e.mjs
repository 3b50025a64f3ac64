// The console frame through "/dashboard": sidebar state and its cookie, the drawer on narrow
// windows, navigation by user, menus by keyboard, log-out; and how the console pages look.
import { test, assert, waitFor, waitForRoute } from '../../../tests/e2e/harness.mjs';

const sidebarCookie = async (page) => (await page.context().cookies()).find((c) => c.name === 'sidebar_state');
const sidebarState = (page) => page.locator('[data-slot="sidebar"]').first().getAttribute('data-state');

/** Opens `path` as `who` in `page` (or a new page), with the sidebar cookie set or cleared first. */
async function openConsole(t, who, { viewport, cookie, path = '/dashboard', page: reused } = {}) {
  const page = reused ?? (await t.browserPage({ viewport }));
  await t.setStorage(page, { access_token: t.backend.login(t.fixtures.users[who].email) });
  await page.context().clearCookies();
  if (cookie !== undefined) await page.context().addCookies([{ name: 'sidebar_state', value: cookie, url: t.appOrigin }]);
  await page.goto(t.url(path));
  // Below 768 px the user menu lives in the closed drawer.
  await page.locator(viewport && viewport.width < 768 ? '[data-slot="sidebar-trigger"]' : '[data-testid="user-menu"]').waitFor();
  return page;
}

test('sidebar: the cookie decides how it opens; Ctrl+B flips it and writes the cookie', async (t) => {
  // [cookie, state it opens in]
  const page = await t.browserPage();
  for (const [cookie, expected] of [[undefined, 'expanded'], ['false', 'collapsed'], ['true', 'expanded'], ['yes', 'collapsed']]) {
    await openConsole(t, 'alice', { cookie, page });
    assert.equal(await sidebarState(page), expected, `cookie ${cookie}`);
  }
  await openConsole(t, 'alice', { page });
  await page.keyboard.press('Control+b');
  await waitFor(async () => (await sidebarState(page)) === 'collapsed', { message: 'collapsed' });
  const written = await sidebarCookie(page);
  assert.equal(written.value, 'false');
  assert.equal(written.path, '/');
  assert.ok(Math.abs(written.expires - (Date.now() / 1000 + 604800)) < 120, 'a week from now');
  assert.equal(await page.locator('[data-slot="sidebar"]').first().getAttribute('data-collapsible'), 'icon');
  // Collapsed: entries show their tooltip.
  await page.getByRole('link', { name: 'Dashboard' }).hover();
  await page.getByRole('tooltip', { name: 'Dashboard' }).waitFor();
  await t.screenshot(page, 'console-collapsed');
  await page.keyboard.press('Control+b');
  await waitFor(async () => (await sidebarState(page)) === 'expanded', { message: 'expanded' });
  assert.equal((await sidebarCookie(page)).value, 'true');
  // Shift makes it "B": nothing happens.
  await page.keyboard.press('Control+Shift+B');
  await page.keyboard.press('Meta+b');
  await waitFor(async () => (await sidebarState(page)) === 'collapsed', { message: 'Meta+b collapses' });
  assert.equal((await sidebarCookie(page)).value, 'false');
  // The toggle button says what it will do.
  await page.getByRole('button', { name: 'Open Sidebar' }).click();
  await waitFor(async () => (await sidebarState(page)) === 'expanded', { message: 'button expands' });
  await page.getByRole('button', { name: 'Collapse Sidebar' }).waitFor();
}, { timeout: 90000 });

test('sidebar at 500 px: a drawer that closes on navigation or Esc; the cookie untouched', async (t) => {
  const page = await openConsole(t, 'admin', { viewport: { width: 500, height: 800 }, cookie: 'false' });
  const drawer = page.getByRole('dialog', { name: 'Sidebar' });
  assert.equal(await drawer.count(), 0);
  await page.getByRole('button', { name: /Sidebar/ }).click();
  await drawer.waitFor();
  assert.equal(await drawer.getAttribute('aria-describedby') !== null, true);
  await t.screenshot(page, 'console-drawer-500');
  await drawer.getByRole('link', { name: 'Admin' }).click();
  await waitForRoute(page, '/admin');
  await waitFor(async () => (await drawer.count()) === 0, { message: 'drawer closed by navigation' });
  await page.keyboard.press('Control+b');
  await drawer.waitFor();
  await page.keyboard.press('Escape');
  await waitFor(async () => (await drawer.count()) === 0, { message: 'drawer closed by Esc' });
  assert.equal((await sidebarCookie(page)).value, 'false', 'the drawer never writes the cookie');
});

test('navigation: "Admin" for superusers only, the exact path active; "Log Out" without a reload', async (t) => {
  // [user, entries, path, active entry]
  const CASES = [
    ['admin', ['Dashboard', 'Admin'], '/dashboard', 'Dashboard'],
    ['admin', ['Dashboard', 'Admin'], '/admin', 'Admin'],
    ['alice', ['Dashboard'], '/dashboard', 'Dashboard'],
    ['alice', ['Dashboard'], '/settings', null],
  ];
  const page = await t.browserPage();
  for (const [who, entries, path, active] of CASES) {
    await openConsole(t, who, { path, page });
    const nav = page.locator('[data-slot="sidebar-content"]');
    await waitFor(async () => (await nav.getByRole('link').allInnerTexts()).join() === entries.join(), { message: `${who}: ${entries}` });
    const highlighted = await nav.locator('[data-active="true"]').allInnerTexts();
    assert.deepEqual(highlighted, active ? [active] : [], `${who} on ${path}`);
  }

  await openConsole(t, 'alice', { page });
  await page.evaluate(() => {
    window.__sameDocument = true;
  });
  const trigger = page.getByTestId('user-menu');
  assert.match(await trigger.innerText(), /alice@purrbox\.test/);
  // By keyboard: Enter opens, arrows move, Esc closes and gives focus back.
  await trigger.focus();
  await page.keyboard.press('Enter');
  const menu = page.getByRole('menu');
  await menu.waitFor();
  // Opened by keyboard, the menu starts on its first item.
  await waitFor(async () => (await page.evaluate(() => document.activeElement?.textContent)) === 'User Settings', { message: 'first item' });
  await page.keyboard.press('ArrowDown');
  await waitFor(async () => (await page.evaluate(() => document.activeElement?.textContent)) === 'Log Out', { message: 'second item' });
  await page.keyboard.press('Escape');
  await waitFor(async () => (await menu.count()) === 0, { message: 'menu closed' });
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), 'user-menu');
  await page.keyboard.press('Enter');
  await page.getByRole('menuitem', { name: 'User Settings' }).click();
  await waitForRoute(page, '/settings');
  await trigger.click();
  await page.getByRole('menuitem', { name: 'Log Out' }).click();
  await waitForRoute(page, '/login');
  assert.equal(await page.evaluate(() => localStorage.getItem('access_token')), null);
  assert.equal(await page.evaluate(() => window.__sameDocument), true, 'no page load');
}, { timeout: 120000 });

test('appearance menu by keyboard; a user without a name shows the address and "U"', async (t) => {
  const page = await openConsole(t, 'alice');
  const theme = page.getByTestId('theme-button');
  await theme.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('menu').waitFor();
  const focused = () => page.evaluate(() => document.activeElement?.textContent);
  await waitFor(async () => (await focused()) === 'Light', { message: 'starts on "Light"' });
  await page.keyboard.press('ArrowDown');
  await waitFor(async () => (await focused()) === 'Dark', { message: 'down to "Dark"' });
  await page.keyboard.press('ArrowUp');
  await waitFor(async () => (await focused()) === 'Light', { message: 'back up to "Light"' });
  await page.keyboard.press('Enter');
  await waitFor(async () => (await page.evaluate(() => document.documentElement.className)) === 'light', { message: 'light chosen' });
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), 'theme-button');

  const me = t.backend.world.publicUser(t.backend.world.findUserByEmail(t.fixtures.users.alice.email));
  const trigger = page.getByTestId('user-menu');
  // [full_name, avatar] of a record without a usable name or picture
  for (const [fullName, avatar] of [[null, null], ['', ''], ['   ', undefined], [42, 17]]) {
    t.backend.clearInjections();
    t.backend.inject({ method: 'GET', path: '/api/v1/users/me', status: 200, body: { ...me, full_name: fullName, avatar }, times: 0 });
    await page.reload();
    await trigger.waitFor();
    const text = await trigger.innerText();
    assert.match(text, /^U\s+alice@purrbox\.test$/, `${JSON.stringify([fullName, avatar])}`);
    assert.ok(!/undefined|null|42/.test(text));
  }
});

const SHOTS = [
  ['/recover-password', null],
  ['/reset-password?token=abc', null],
  ['/dashboard', 'alice'],
];

test('light and dark at 1280 and 500 px: the html class, the right logo, readable text, no overflow', async (t) => {
  for (const width of [1280, 500]) {
    const page = await t.browserPage({ viewport: { width, height: 800 } });
    for (const theme of ['light', 'dark']) {
      for (const [path, who] of SHOTS) {
        await t.setStorage(page, { 'vite-ui-theme': theme, ...(who ? { access_token: t.backend.login(t.fixtures.users[who].email) } : {}) });
        await page.goto(t.url(path));
        await page.locator('h1, [data-testid="user-menu"]').first().waitFor();
        await page.waitForLoadState('networkidle');
        assert.equal(await page.evaluate(() => document.documentElement.className), theme);
        const logos = await page.$$eval('img[src*="/assets/images/"]', (imgs) =>
          imgs.filter((img) => img.getBoundingClientRect().width > 0).map((img) => ({ src: new URL(img.src).pathname, loaded: img.complete && img.naturalWidth > 0 })),
        );
        const wanted = theme === 'dark' ? /-light\.svg$/ : /\/(logo|icon)\.svg$/;
        // Narrow: the console's logo is in the closed drawer, the account pages show none.
        assert.ok(logos.length > 0 || width < 1024, `${path} ${theme} ${width}: a logo shows`);
        for (const logo of logos) {
          assert.match(logo.src, wanted, `${path} ${theme} ${width}`);
          assert.ok(logo.loaded, `${logo.src} loaded`);
        }
        const layout = await page.evaluate(() => {
          // Grey luminance of a computed colour (rgb or oklch, as the browser reports it).
          const luminance = (text) => {
            const ok = /^oklch\(([\d.]+)/.exec(text);
            if (ok) return Number(ok[1]) ** 3;
            const [r, g, b] = (text.match(/[\d.]+/g) ?? ['255', '255', '255']).slice(0, 3).map((v) => {
              const c = Number(v) / 255;
              return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
            });
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
          };
          const opaque = (text) => !/^rgba\(.*,\s*0\)$|^transparent$/.test(text) && !/\/\s*0\)$/.test(text);
          const ratios = [...document.querySelectorAll('h1, label, [data-testid="user-menu"], footer p')].map((el) => {
            let node = el;
            let bg = 'rgb(255, 255, 255)'; // the page under a transparent document
            while (node) {
              const colour = getComputedStyle(node).backgroundColor;
              if (opaque(colour)) {
                bg = colour;
                break;
              }
              node = node.parentElement;
            }
            const [a, b] = [luminance(getComputedStyle(el).color), luminance(bg)].sort((x, y) => y - x);
            return { text: el.textContent.slice(0, 20), ratio: (a + 0.05) / (b + 0.05) };
          });
          return { overflow: document.documentElement.scrollWidth - window.innerWidth, ratios };
        });
        assert.ok(layout.overflow <= 0, `${path} ${theme} ${width}: ${layout.overflow}px wider than the window`);
        assert.ok(layout.ratios.length > 0);
        for (const { text, ratio } of layout.ratios) assert.ok(ratio >= 4.5, `${path} ${theme} ${width}: "${text}" contrast ${ratio.toFixed(2)}`);
        await t.screenshot(page, `console${path.replace(/\?.*$/, '').replace(/\//g, '-')}-${theme}-${width}`);
      }
    }
  }
}, { timeout: 120000 });
