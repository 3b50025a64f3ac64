// "/admin" against the fake back end: the list in pages of 100, the paging bar, who gets actions,
// and the add, edit and delete dialogs with what each sends.
import { test, assert, waitFor, waitForRoute, requestsTo } from '../../../tests/e2e/harness.mjs';
import { assertNoJunk } from '../../../tests/e2e/malformed.mjs';

const USERS = '/api/v1/users/';
const toastTexts = (page) => page.$$eval('[data-purrbox-notify-root] output', (list) => list.map((o) => o.innerText));
const seedUsers = (t, n, tag = 'extra') => t.backend.seed({ users: Array.from({ length: n }, (_, i) => ({ email: `${tag}${String(i).padStart(5, '0')}@purrbox.test`, full_name: `Extra ${i}` })) });
const barText = (page) => page.getByTestId('paging-bar').innerText();

async function openAdmin(t, page) {
  page ??= await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.admin.email) }, viewport: { width: 1280, height: 900 } });
  await page.goto(t.url('/admin'));
  await waitForRoute(page, '/admin');
  await page.getByRole('heading', { name: 'Users' }).waitFor();
  await page.locator('tbody tr').first().waitFor();
  return page;
}

test('the list: "You" without actions, roles and states as text, no bar for five accounts', async (t) => {
  const page = await openAdmin(t);
  await waitFor(async () => (await page.getByTestId('user-actions').count()) === 4, { message: 'actions on the four other rows' });
  const rows = await page.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.innerText.trim())));
  const byEmail = Object.fromEntries(rows.map((cells) => [cells[1], cells]));
  assert.deepEqual(byEmail['admin@purrbox.test'].slice(0, 4), ['Admin\nYou', 'admin@purrbox.test', 'Superuser', 'Active']);
  assert.deepEqual(byEmail['bob@purrbox.test'].slice(0, 4), ['Bob', 'bob@purrbox.test', 'User', 'Inactive']);
  assert.deepEqual(byEmail['carol@purrbox.test'].slice(0, 4), ['N/A', 'carol@purrbox.test', 'User', 'Active']);
  assert.equal(await page.getByTestId('paging-bar').count(), 0);
  const list = requestsTo(t, USERS, 'GET');
  assert.equal(list.length, 1);
  assert.equal(list[0].search, '?skip=0&limit=100');
});

test('with the user query held, no row offers actions', async (t) => {
  const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.admin.email) } });
  // The guard's read goes on; the session's read of the user stays open.
  t.backend.inject({ method: 'GET', path: '/api/v1/users/me', hold: true, times: 2 });
  await page.goto(t.url('/admin'));
  await waitFor(() => t.backend.heldRequests().length >= 1, { message: 'first user read held' });
  t.backend.releaseHeld(String(t.backend.heldRequests()[0].seq));
  await waitFor(() => requestsTo(t, USERS, 'GET').length === 1, { message: 'list asked for' });
  await page.locator('tbody tr td', { hasText: 'bob@purrbox.test' }).waitFor();
  await waitFor(() => t.backend.heldRequests().length === 1, { message: 'the session read held' });
  assert.equal(await page.getByTestId('user-actions').count(), 0);
  assert.equal(await page.getByText('You', { exact: true }).count(), 0);
  t.backend.releaseHeld();
  await waitFor(async () => (await page.getByTestId('user-actions').count()) === 4, { message: 'actions once the id is known' });
});

test('paging: 11 accounts, size 5 from page 2, and all of 150 reachable', async (t) => {
  seedUsers(t, 11 - t.backend.world.users.size);
  const page = await openAdmin(t);
  await waitFor(async () => /Showing\s*1\s*to\s*10\s*of\s*11\s*entries/.test(await barText(page)), { message: 'rows 1 to 10 of 11' });
  assert.match(await barText(page), /Page 1 of 2/);
  assert.equal(await page.getByRole('button', { name: 'Go to first page' }).isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: 'Go to previous page' }).isDisabled(), true);
  await page.getByRole('button', { name: 'Go to next page' }).click();
  await waitFor(async () => /Page 2 of 2/.test(await barText(page)), { message: 'page 2' });
  assert.equal(await page.getByRole('button', { name: 'Go to last page' }).isDisabled(), true);
  // The select by keyboard: it opens upwards, arrows and Enter choose.
  await page.getByRole('combobox', { name: 'Rows per page' }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('option', { name: '5', exact: true }).waitFor();
  await page.getByRole('option', { name: '5', exact: true }).click();
  await waitFor(async () => /Page 3 of 3/.test(await barText(page)), { message: 'page 3 of 3' });
  assert.match(await barText(page), /Showing\s*11\s*to\s*11\s*of\s*11/);

  seedUsers(t, 150 - 11, 'more');
  await page.reload();
  await page.locator('tbody tr').first().waitFor();
  await waitFor(async () => /of\s*150\s*entries/.test(await barText(page).catch(() => '')), { message: '150 entries', timeout: 30000 });
  const reads = requestsTo(t, USERS, 'GET').slice(-2).map((r) => r.search);
  assert.deepEqual(reads, ['?skip=0&limit=100', '?skip=100&limit=100']);
}, { timeout: 90000 });

test('add, edit without a password, delete: one request each, with the right body', async (t) => {
  const page = await openAdmin(t);
  await page.getByRole('button', { name: 'Add User' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('Fill in the form below to add a new user to the system.').waitFor();
  await dialog.getByPlaceholder('Email').fill('dora@purrbox.test');
  await dialog.getByPlaceholder('Full name').fill('Dora');
  const [pw, confirm] = [dialog.getByPlaceholder('Password').nth(0), dialog.getByPlaceholder('Password').nth(1)];
  await pw.fill('short');
  await pw.blur();
  await dialog.getByText('Password must be at least 8 characters').waitFor();
  await pw.fill('dora-password');
  await confirm.fill('dora-password');
  await dialog.getByRole('checkbox', { name: 'Is active?' }).focus();
  await page.keyboard.press('Space');
  await dialog.getByRole('button', { name: 'Save' }).dblclick();
  await waitFor(async () => (await toastTexts(page)).includes('User created successfully'), { message: 'created' });
  const posts = requestsTo(t, USERS, 'POST');
  assert.equal(posts.length, 1);
  assert.deepEqual(posts[0].body, { email: 'dora@purrbox.test', full_name: 'Dora', password: '***', confirm_password: '***', is_superuser: false, is_active: true });
  await page.locator('tbody td', { hasText: 'dora@purrbox.test' }).waitFor();

  const bobId = t.fixtures.users.bob.id;
  const bobRow = page.locator('tbody tr', { hasText: 'bob@purrbox.test' });
  await bobRow.getByTestId('user-actions').click();
  await page.getByRole('menuitem', { name: 'Edit User' }).click();
  const edit = page.getByRole('dialog');
  await edit.getByText('Update the user details below.').waitFor();
  await edit.getByPlaceholder('Full name').fill('Bobby');
  await edit.getByRole('button', { name: 'Save' }).click();
  await waitFor(async () => (await toastTexts(page)).includes('User updated successfully'), { message: 'updated' });
  const patches = requestsTo(t, `${USERS}${bobId}`, 'PATCH');
  assert.equal(patches.length, 1);
  assert.deepEqual(patches[0].body, { email: 'bob@purrbox.test', full_name: 'Bobby', is_superuser: false, is_active: false });
  await waitFor(async () => (await page.getByRole('menu').count()) === 0 && (await page.getByRole('dialog').count()) === 0, { message: 'menu and dialog closed' });
  await page.locator('tbody td', { hasText: 'Bobby' }).waitFor();

  // A vanished user: the server's text, the dialog stays.
  const carolId = t.fixtures.users.carol.id;
  await page.locator('tbody tr', { hasText: 'carol@purrbox.test' }).getByTestId('user-actions').click();
  await page.getByRole('menuitem', { name: 'Delete User' }).click();
  t.backend.inject({ method: 'DELETE', path: `${USERS}${carolId}`, status: 404, detail: { error: 'USER_NOT_FOUND' }, times: 1 });
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await waitFor(async () => (await toastTexts(page)).includes('用户不存在'), { message: 'not found text' });
  assert.equal(await page.getByRole('dialog').count(), 1);
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).dblclick();
  await waitFor(async () => (await toastTexts(page)).includes('The user was deleted successfully'), { message: 'deleted' });
  assert.equal(requestsTo(t, `${USERS}${carolId}`, 'DELETE').length, 2);
  await waitFor(async () => (await page.locator('tbody td', { hasText: 'carol@purrbox.test' }).count()) === 0, { message: 'row gone' });
}, { timeout: 90000 });

test('Edit User starts each opening from the row with both passwords empty: a password given up is never sent', async (t) => {
  const page = await openAdmin(t);
  const bobId = t.fixtures.users.bob.id;
  await page.locator('tbody tr', { hasText: 'bob@purrbox.test' }).getByTestId('user-actions').click();
  const edit = page.getByRole('dialog');
  const values = () => edit.locator('input[placeholder]').evaluateAll((inputs) => inputs.map((i) => i.value));
  const checks = () => edit.getByRole('checkbox').evaluateAll((boxes) => boxes.map((b) => b.getAttribute('aria-checked')));
  // Given up by Cancel, then by Escape: the menu stays open and the next opening starts afresh.
  for (const giveUp of ['Cancel', 'Escape']) {
    await page.getByRole('menuitem', { name: 'Edit User' }).click();
    await edit.getByText('Update the user details below.').waitFor();
    assert.deepEqual(await values(), ['bob@purrbox.test', 'Bob', '', ''], `opened after ${giveUp}`);
    assert.deepEqual(await checks(), ['false', 'false']);
    await edit.getByPlaceholder('Full name').fill('Bobby');
    await edit.getByPlaceholder('Password').nth(0).fill('typed-secret');
    await edit.getByPlaceholder('Password').nth(1).fill('typed-secret');
    await edit.getByRole('checkbox', { name: 'Is superuser?' }).click();
    if (giveUp === 'Cancel') await edit.getByRole('button', { name: 'Cancel' }).click();
    else await page.keyboard.press('Escape');
    await edit.waitFor({ state: 'detached' });
    if ((await page.getByRole('menu').count()) === 0) {
      await page.locator('tbody tr', { hasText: 'bob@purrbox.test' }).getByTestId('user-actions').click();
    }
  }
  await page.getByRole('menuitem', { name: 'Edit User' }).click();
  await edit.getByText('Update the user details below.').waitFor();
  assert.deepEqual(await values(), ['bob@purrbox.test', 'Bob', '', '']);
  await t.assertAccessible(page, { include: '[role="dialog"]' });
  await edit.getByRole('button', { name: 'Save' }).click();
  await waitFor(async () => (await toastTexts(page)).includes('User updated successfully'), { message: 'updated' });
  const patches = requestsTo(t, `${USERS}${bobId}`, 'PATCH');
  assert.equal(patches.length, 1);
  assert.deepEqual(patches[0].body, { email: 'bob@purrbox.test', full_name: 'Bob', is_superuser: false, is_active: false });
}, { timeout: 90000 });

test('malformed user answers: the console keeps its layout and draws only the fallbacks', async (t) => {
  const { admin } = t.fixtures.users;
  const page = await t.browserPage({ storage: { access_token: t.backend.login(admin.email) }, viewport: { width: 1280, height: 900 } });
  const cases = [
    // [what, the page, answer of /users/me, answer of the user list, rows shown]
    ['fields of the wrong kind', '/admin',
      { id: admin.id, email: { at: 'x' }, full_name: ['Admin'], avatar: 5, is_superuser: true, is_active: true },
      { data: [{ id: 'x1', email: { at: 'x' }, full_name: { n: 1 }, is_superuser: 'yes', is_active: 1 }, null, 'row'], count: 3 },
      [['N/A', '', 'User', 'Inactive'], ['N/A', '', 'User', 'Inactive'], ['N/A', '', 'User', 'Inactive']]],
    ['a current user that is no record', '/dashboard', 'hello', null, null],
  ];
  for (const [what, path, me, list, rows] of cases) {
    t.backend.clearInjections();
    t.backend.inject({ method: 'GET', path: '/api/v1/users/me', status: 200, body: me, times: 0 });
    if (list) t.backend.inject({ method: 'GET', path: USERS, status: 200, body: list, times: 0 });
    await page.goto(t.url(path));
    await waitForRoute(page, path);
    await page.getByRole('link', { name: 'Dashboard' }).first().waitFor();
    if (rows) {
      await page.getByRole('heading', { name: 'Users' }).waitFor();
      await waitFor(async () => (await page.locator('tbody tr').count()) === rows.length, { message: `${what}: the rows` });
      const shown = await page.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].slice(0, 4).map((td) => td.innerText.trim())));
      assert.deepEqual(shown, rows, what);
    } else {
      await page.getByTestId('dashboard-page').waitFor();
    }
    await assertNoJunk(page, what);
  }
}, { timeout: 90000 });

// What has the focus, as a user would name it.
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return el?.getAttribute('aria-label') || el?.getAttribute('placeholder') || el?.labels?.[0]?.textContent.trim() || el?.textContent?.trim() || el?.tagName;
  });
const focusIs = (page, name, what) => waitFor(async () => (await focused(page)) === name, { message: `${what}: focus on "${name}"` });

/** Tabs from where the focus is until it comes back; answers the names met, checking each is inside `dialog`. */
async function tabCycle(page, dialog, key = 'Tab') {
  const start = await dialog.evaluate((d) => (document.activeElement.dataset.cycleStart = '1') && d.contains(document.activeElement));
  assert.ok(start, 'focus starts inside the dialog');
  const names = [];
  for (let i = 0; i < 30; i += 1) {
    await page.keyboard.press(key);
    const [inside, back] = await dialog.evaluate((d) => [d.contains(document.activeElement), document.activeElement.dataset.cycleStart === '1']);
    assert.ok(inside, `${key} ${i + 1}: focus left the dialog for "${await focused(page)}"`);
    if (back) return names;
    names.push(await focused(page));
  }
  throw new Error(`${key} never came back to where it started: ${names}`);
}

test('by keyboard: dialogs keep the focus, the row menu opens its dialogs, the rows-per-page select chooses', async (t) => {
  seedUsers(t, 31 - t.backend.world.users.size);
  const page = await openAdmin(t);
  await waitFor(async () => /of\s*31\s*entries/.test(await barText(page)), { message: '31 entries' });

  // "Add User": Tab and Shift+Tab go round inside; Esc closes and gives the focus back.
  await page.getByRole('button', { name: 'Add User' }).focus();
  await page.keyboard.press('Enter');
  const add = page.getByRole('dialog', { name: 'Add User' });
  await add.waitFor();
  await focusIs(page, 'Email', 'add dialog opened');
  const forward = await tabCycle(page, add);
  for (const name of ['Full name', 'Password', 'Is superuser?', 'Is active?', 'Cancel', 'Save', 'Close']) assert.ok(forward.includes(name), `Tab reaches "${name}": ${forward}`);
  const backward = await tabCycle(page, add, 'Shift+Tab');
  assert.deepEqual(backward, [...forward].reverse(), 'Shift+Tab goes the same round backwards');
  await page.keyboard.press('Escape');
  await waitFor(async () => (await add.count()) === 0, { message: 'add dialog closed by Esc' });
  await focusIs(page, 'Add User', 'add dialog closed');

  // The row menu: Enter opens on its first item, arrows move, Enter opens the dialog above it.
  const bobRow = page.locator('tbody tr', { hasText: 'bob@purrbox.test' });
  await waitFor(async () => (await bobRow.getByTestId('user-actions').count()) === 1, { message: "bob's actions" });
  await bobRow.getByTestId('user-actions').focus();
  await page.keyboard.press('Enter');
  await page.getByRole('menu').waitFor();
  await focusIs(page, 'Edit User', 'menu opened');
  await page.keyboard.press('ArrowDown');
  await focusIs(page, 'Delete User', 'down');
  await page.keyboard.press('ArrowUp');
  await focusIs(page, 'Edit User', 'up');
  await page.keyboard.press('Enter');
  const edit = page.getByRole('dialog', { name: 'Edit User' });
  await edit.waitFor();
  assert.equal(await edit.getByPlaceholder('Email').inputValue(), 'bob@purrbox.test');
  await tabCycle(page, edit);
  await page.keyboard.press('Escape');
  await waitFor(async () => (await edit.count()) === 0, { message: 'edit dialog closed by Esc' });
  await focusIs(page, 'Edit User', 'edit dialog closed: back on its menu item');
  await page.keyboard.press('Escape');
  await waitFor(async () => (await page.getByRole('menu').count()) === 0, { message: 'menu closed by Esc' });
  await focusIs(page, 'Actions', 'menu closed');

  // Delete by keyboard alone: the user goes, menu and dialog close.
  await page.keyboard.press('Enter');
  await focusIs(page, 'Edit User', 'menu opened again');
  await page.keyboard.press('ArrowDown');
  await focusIs(page, 'Delete User', 'down again');
  await page.keyboard.press('Enter');
  const remove = page.getByRole('dialog', { name: 'Delete User' });
  await remove.waitFor();
  for (let i = 0; i < 5 && (await focused(page)) !== 'Delete'; i += 1) await page.keyboard.press('Tab');
  await focusIs(page, 'Delete', 'the delete button reached');
  await page.keyboard.press('Enter');
  await waitFor(async () => (await toastTexts(page)).includes('The user was deleted successfully'), { message: 'deleted' });
  await waitFor(async () => (await page.getByRole('menu').count()) === 0 && (await page.getByRole('dialog').count()) === 0, { message: 'menu and dialog closed' });
  await waitFor(async () => /of\s*30\s*entries/.test(await barText(page)), { message: '30 entries' });

  // Rows per page: Enter opens on the chosen size, arrows move, Enter chooses; Esc keeps the size.
  const select = page.getByRole('combobox', { name: 'Rows per page' });
  await select.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('listbox').waitFor();
  await focusIs(page, '10', 'the list opens on the chosen size');
  await page.keyboard.press('ArrowDown');
  await focusIs(page, '25', 'down');
  await page.keyboard.press('Enter');
  await waitFor(async () => /Showing\s*1\s*to\s*25\s*of\s*30[\s\S]*Page 1 of 2/.test(await barText(page)), { message: '25 rows a page' });
  await focusIs(page, 'Rows per page', 'back on the select');
  await page.keyboard.press('ArrowDown');
  await page.getByRole('listbox').waitFor();
  await focusIs(page, '25', 'opens on the new size');
  await page.keyboard.press('ArrowUp');
  await focusIs(page, '10', 'up');
  await page.keyboard.press('Escape');
  await waitFor(async () => (await page.getByRole('listbox').count()) === 0, { message: 'list closed by Esc' });
  assert.match(await barText(page), /Page 1 of 2/);
  assert.equal(await select.innerText(), '25');
  await focusIs(page, 'Rows per page', 'Esc gives the focus back');
}, { timeout: 120000 });

test('a dialog hides the page behind it and gives it back; a refusal toast over it stays readable', async (t) => {
  const page = await openAdmin(t);
  // Hidden from assistive technology (or inert), by the body's children that hold it.
  const hidden = () =>
    page.evaluate(() => [...document.body.children].filter((el) => el.inert || el.getAttribute('aria-hidden') === 'true').map((el) => (el.id ? `#${el.id}` : el.hasAttribute('data-purrbox-notify-root') ? 'toasts' : el.getAttribute('role') ?? el.tagName)));
  const carolId = t.fixtures.users.carol.id;
  const actions = page.locator('tbody tr', { hasText: 'carol@purrbox.test' }).getByTestId('user-actions');
  // Twice: the second time the toasts' layer is already there when the dialog opens.
  for (const round of [1, 2]) {
    await actions.click();
    await page.getByRole('menuitem', { name: 'Delete User' }).click();
    const dialog = page.getByRole('dialog', { name: 'Delete User' });
    await dialog.waitFor();
    assert.ok((await hidden()).includes('#root'), `round ${round}: the page is hidden: ${await hidden()}`);
    t.backend.inject({ method: 'DELETE', path: `${USERS}${carolId}`, status: 404, detail: { error: 'USER_NOT_FOUND' }, times: 1 });
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await waitFor(async () => (await toastTexts(page)).includes('用户不存在'), { message: 'the refusal' });
    assert.ok(!(await hidden()).includes('toasts'), `round ${round}: the toast is readable: ${await hidden()}`);
    if (round === 1) await t.assertAccessible(page, { include: '[role="dialog"]' });
    await page.keyboard.press('Escape');
    await waitFor(async () => (await dialog.count()) === 0, { message: 'dialog closed' });
    await page.keyboard.press('Escape');
    await waitFor(async () => (await page.getByRole('menu').count()) === 0, { message: 'menu closed' });
    await waitFor(async () => (await hidden()).length === 0, { message: `round ${round}: nothing hidden after closing` });
    await waitFor(async () => actions.evaluate((b) => b === document.activeElement), { message: 'focus back on the row menu' });
  }
});

test('a failed list shows the error page; alice on "/admin" lands on "/" without a list request', async (t) => {
  t.backend.inject({ method: 'GET', path: USERS, status: 500, detail: 'boom', times: 20 });
  const page = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.admin.email) } });
  await page.goto(t.url('/admin'));
  await page.getByTestId('error-component').waitFor({ timeout: 30000 });

  const alice = await t.browserPage({ storage: { access_token: t.backend.login(t.fixtures.users.alice.email) } });
  const before = requestsTo(t, USERS, 'GET').length;
  await alice.goto(t.url('/admin'));
  await waitFor(() => alice.evaluate(() => location.pathname === '/'), { message: 'sent to "/"' });
  assert.equal(requestsTo(t, USERS, 'GET').length, before);
}, { timeout: 60000 });

test('light and dark at 1280 and 500 px: table, add dialog and settings tabs fit and are drawn', async (t) => {
  seedUsers(t, 11 - t.backend.world.users.size);
  for (const width of [1280, 500]) {
    const page = await t.browserPage({ viewport: { width, height: 800 } });
    for (const theme of ['light', 'dark']) {
      await t.setStorage(page, { 'vite-ui-theme': theme, access_token: t.backend.login(t.fixtures.users.admin.email) });
      await openAdmin(t, page);
      await page.getByTestId('paging-bar').waitFor();
      // The page never scrolls sideways: a table too wide scrolls inside its own box, and the
      // last row's menu is reached there.
      const widths = await page.locator('table').evaluate((table) => {
        const box = table.parentElement;
        return { page: document.documentElement.scrollWidth, window: innerWidth, box: box.clientWidth, table: box.scrollWidth };
      });
      assert.ok(widths.page <= widths.window, `${theme} ${width}: the page is ${widths.page}px wide in a ${widths.window}px window`);
      if (width === 500) assert.ok(widths.table > widths.box, `${theme} ${width}: the table scrolls in its box (${JSON.stringify(widths)})`);
      const actions = page.locator('tbody tr').last().getByTestId('user-actions');
      await actions.scrollIntoViewIfNeeded();
      const button = await actions.boundingBox();
      assert.ok(button && button.x >= 0 && button.x + button.width <= width, `${theme} ${width}: the row menu's button is on screen`);
      await t.assertAccessible(page);
      await t.screenshot(page, `admin-${theme}-${width}`);
      await actions.click();
      const menu = await page.getByRole('menu').boundingBox();
      assert.ok(menu && menu.x >= 0 && menu.x + menu.width <= width, `${theme} ${width}: the row menu fits`);
      await t.screenshot(page, `admin-menu-${theme}-${width}`);
      await page.keyboard.press('Escape');
      await waitFor(async () => (await page.getByRole('menu').count()) === 0, { message: 'menu closed' });
      await page.getByRole('button', { name: 'Add User' }).click();
      const box = await page.getByRole('dialog').boundingBox();
      assert.ok(box && box.x >= 0 && box.x + box.width <= width, `${theme} ${width}: the dialog fits`);
      // The dialog is drawn outside the layout: its texts must still take the theme's colour.
      const contrasts = await page.getByRole('dialog').evaluate((dialog) => {
        // Any CSS colour (the theme's are oklch) as sRGB, through a canvas.
        const ctx = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
        const rgb = (c) => {
          ctx.clearRect(0, 0, 1, 1);
          ctx.fillStyle = c;
          ctx.fillRect(0, 0, 1, 1);
          return [...ctx.getImageData(0, 0, 1, 1).data.slice(0, 3)];
        };
        const lum = (c) => {
          const [r, g, b] = rgb(c).map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
          return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        const back = lum(getComputedStyle(dialog).backgroundColor);
        const texts = [dialog.querySelector('h2'), ...dialog.querySelectorAll('label')];
        return texts.map((el) => {
          const [a, b] = [lum(getComputedStyle(el).color), back].sort((x, y) => y - x);
          return [el.textContent.trim(), Math.round(((a + 0.05) / (b + 0.05)) * 10) / 10];
        });
      });
      const faint = contrasts.filter(([, ratio]) => ratio < 4.5);
      assert.deepEqual(faint, [], `${theme} ${width}: texts without contrast on the dialog`);
      await t.screenshot(page, `admin-add-${theme}-${width}`);
      await page.keyboard.press('Escape');
      await page.goto(t.url('/settings'));
      await page.getByRole('tab', { name: 'Danger zone' }).waitFor();
      await t.screenshot(page, `settings-${theme}-${width}`);
    }
  }
}, { timeout: 120000 });
