// The cat and general sections over the shell stand-in: what the rows show for stored values,
// what a change stores and what window "main" then does, launch at login and its failures.
import { test, assert, waitFor } from '../../../tests/e2e/harness.mjs';
import { BLANK_PATH } from '../../../tests/e2e/static-server.mjs';

const VIEWPORT = { width: 860, height: 620 };
const TOAST = '[data-purrbox-notify-root] output';
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });
const stored = (model) => model.storeFile('pet-settings.json')?.settings ?? {};

async function openSection(page, t, name) {
  await page.goto(t.url('/preference'));
  await page.getByRole('button', { name }).click();
  await page.locator('main section').getByText(name, { exact: true }).first().waitFor();
}

const shown = (page, name) => page.getByRole('combobox', { name }).innerText();
const isOn = (page, name) => page.getByRole('switch', { name }).getAttribute('aria-checked').then((v) => v === 'true');

async function choose(page, name, option) {
  await page.getByRole('combobox', { name }).click();
  await page.getByRole('listbox').getByRole('option', { name: option, exact: true }).click();
}

test('stored values the lists lack show the nearest option or the placeholder, and are kept', async (t) => {
  const cases = [
    // [stored, size shown, opacity shown, delay shown]
    [{ scale: 175, opacity: 45, hideOnHover: true, hideOnHoverDelay: 2.5 }, '150%', '40%', '请选择'],
    [{ scale: 500, opacity: 10, hideOnHover: true, hideOnHoverDelay: 0.5 }, '300%', '25%', '0.5s'],
    [{ scale: 112, opacity: 100, hideOnHover: true, hideOnHoverDelay: 0 }, '100%', '100%', '0s'],
    [{ scale: 113, opacity: 'much', hideOnHover: false, hideOnHoverDelay: 2.5 }, '125%', '100%', null],
    [{ scale: 'big', opacity: 61 }, '100%', '60%', null],
  ];
  const { preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT });
  if (shell.kind !== 'standin') return;
  await page.goto(t.url('/preference'));
  for (const [settings, size, opacity, delay] of cases) {
    const what = JSON.stringify(settings);
    // Stored as another program would have left it; then the page loads it afresh.
    await page.evaluate(async (record) => {
      const shell = window.__PURRBOX_SHELL__;
      const rid = await shell.invoke('plugin:store|load', { path: 'pet-settings.json' });
      await shell.invoke('plugin:store|set', { rid, key: 'settings', value: record });
    }, settings);
    const writes = shell.model.calls('plugin:store|set').length;
    await openSection(page, t, '猫咪设置');
    assert.equal(await shown(page, '窗口尺寸'), size, what);
    assert.equal(await shown(page, '不透明度'), opacity, what);
    const delayRow = page.getByRole('combobox', { name: '隐藏延迟（秒）' });
    if (delay === null) assert.equal(await delayRow.count(), 0, `${what}: no delay row while hide on hover is off`);
    else assert.equal(await delayRow.innerText(), delay, what);
    const labels = await page.locator('main section [id]').allInnerTexts();
    assert.deepEqual(
      labels.filter((l) => l !== '隐藏延迟（秒）'),
      ['自动允许宠物的要求', '窗口穿透', '窗口置顶', '鼠标移入隐藏', '窗口尺寸', '不透明度'],
    );
    // Shown, never written back.
    assert.equal(shell.model.calls('plugin:store|set').length, writes, what);
    if (what.includes('500')) {
      // Choosing the option already shown still stores it; the hidden delay row keeps its value.
      await choose(page, '窗口尺寸', '300%');
      await waitFor(() => stored(shell.model).scale === 300, { message: 'scale 300 stored' });
      await page.getByRole('switch', { name: '鼠标移入隐藏' }).click();
      await waitFor(async () => (await delayRow.count()) === 0, { message: 'delay row gone' });
      assert.equal(stored(shell.model).hideOnHoverDelay, 0.5);
    }
  }
}, { timeout: 120000 });

test('each row stores its field and the cat window follows; the tray switch hides and shows the tray', async (t) => {
  const { main, preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT });
  if (shell.kind !== 'standin') return;
  const model = shell.model;
  const cat = () => model.window('main');
  await main.goto(t.url('/'));
  await waitFor(() => model.listenerCount('main', 'pet-settings-changed') > 0 && model.tray('purrbox-tray'), { message: 'the cat page and the tray' });
  await openSection(page, t, '猫咪设置');

  const rows = [
    // [switch, field stored, what the cat window shows]
    ['自动允许宠物的要求', 'autoAcceptPetRequests', null],
    ['窗口穿透', 'passThrough', () => cat().ignoreCursorEvents === true],
    ['窗口置顶', 'alwaysOnTop', () => cat().alwaysOnTop === false],
    ['鼠标移入隐藏', 'hideOnHover', null],
  ];
  for (const [name, field, applied] of rows) {
    const before = await isOn(page, name);
    const sets = model.calls('plugin:store|set', 'preference').length;
    await page.getByRole('switch', { name }).click();
    await waitFor(() => stored(model)[field] === !before, { message: `${field} stored` });
    assert.equal(model.calls('plugin:store|set', 'preference').length, sets + 1, `${name}: one write`);
    await waitFor(async () => (await isOn(page, name)) === !before, { message: `${name} shows the stored value` });
    if (applied) await waitFor(applied, { message: `${name} applied to the cat window` });
  }
  await choose(page, '隐藏延迟（秒）', '1.5s');
  await waitFor(() => stored(model).hideOnHoverDelay === 1.5, { message: 'delay stored' });
  await choose(page, '窗口尺寸', '200%');
  await waitFor(() => cat().size.width === 640 && cat().size.height === 640, { message: '200 % is 640 × 640' });
  assert.equal(stored(model).scale, 200);
  await choose(page, '不透明度', '60%');
  await waitFor(async () => (await main.getByTestId('desktop-cat-page').evaluate((e) => e.style.opacity)) === '0.6', { message: 'the cat at 60 %' });

  await page.getByRole('button', { name: '通用设置' }).click();
  await page.getByRole('switch', { name: '显示任务栏图标' }).click();
  await waitFor(() => stored(model).taskbarVisible === true && cat().skipTaskbar === false, { message: 'taskbar button' });
  for (const on of [false, true]) {
    const calls = model.calls('plugin:tray|set_visible', 'preference').length;
    await page.getByRole('switch', { name: '显示托盘图标' }).click();
    await waitFor(() => model.tray('purrbox-tray').visible === on && stored(model).trayVisible === on, { message: `tray ${on}` });
    await waitFor(() => model.calls('plugin:tray|set_visible', 'preference').slice(calls).some((c) => c.args.visible === on), { message: 'set_visible from the page' });
  }
  await t.screenshot(page, 'preference-general');
  await page.getByRole('button', { name: '猫咪设置' }).click();
  await t.screenshot(page, 'preference-cat');
  assert.deepEqual(t.logs().filter((l) => (l.includes('[error]') || l.includes('pageerror')) && !l.includes('Failed to load resource')), []);

  // A tray that refuses to hide: the change is stored all the same and the row shows it.
  await page.getByRole('button', { name: '通用设置' }).click();
  model.failCommand('plugin:tray|set_visible', 'the tray is gone');
  await page.getByRole('switch', { name: '显示托盘图标' }).click();
  await waitFor(() => stored(model).trayVisible === false, { message: 'stored despite the tray' });
  await waitFor(async () => !(await isOn(page, '显示托盘图标')), { message: 'shown off' });
  assert.equal(await page.locator('main section').count(), 1);
}, { timeout: 120000 });

test('launch at login: what the switch and the toast show for each outcome', async (t) => {
  const { preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT });
  if (shell.kind !== 'standin') return;
  const model = shell.model;
  const autostart = () => page.getByRole('switch', { name: '开机自启动' });
  const cases = [
    // [what, entry at mount, faults, expected switch after the click, toast]
    ['all succeed, on', false, {}, true, false],
    ['all succeed, off', true, {}, false, false],
    ['enable fails, the read says off', false, { 'plugin:autostart|enable': 'permission denied' }, false, true],
    ['disable of an entry already gone', 'gone', {}, false, false],
    ['enable works, the read fails', false, { 'plugin:autostart|is_enabled': 'unreadable' }, true, false],
    ['enable and the read fail', false, { 'plugin:autostart|enable': 'permission denied', 'plugin:autostart|is_enabled': 'unreadable' }, false, true],
  ];
  for (const [what, entry, faults, expected, toast] of cases) {
    model.heal();
    model.fixtures.autostart = entry !== false;
    await page.goto(t.url('/preference'));
    await page.getByRole('button', { name: '通用设置' }).click();
    await waitFor(() => model.calls('plugin:autostart|is_enabled').length > 0, { message: 'read at mount' });
    await waitFor(async () => (await autostart().getAttribute('aria-checked')) === String(entry !== false), { message: `${what}: mount state` });
    if (entry === 'gone') model.fixtures.autostart = false;
    for (const [cmd, text] of Object.entries(faults)) model.failCommand(cmd, text);
    const reads = model.calls('plugin:autostart|is_enabled').length;
    await autostart().click();
    await waitFor(() => model.calls('plugin:autostart|is_enabled').length > reads, { message: `${what}: read after the change` });
    await waitFor(async () => (await autostart().getAttribute('aria-checked')) === String(expected), { message: `${what}: shows ${expected}` });
    if (toast) {
      await page.locator(TOAST).filter({ hasText: '出错了，请稍后重试' }).waitFor();
    } else {
      await page.waitForTimeout(300);
      assert.equal(await page.locator(TOAST).count(), 0, `${what}: no toast`);
    }
  }
  // Never polled: one read at mount, one per change.
  model.heal();
  const reads = model.calls('plugin:autostart|is_enabled').length;
  await page.waitForTimeout(1500);
  assert.equal(model.calls('plugin:autostart|is_enabled').length, reads);
}, { timeout: 120000 });

test('a failed tray set-up, tray switch or store write never blanks the page; one console line', async (t) => {
  const { preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT });
  if (shell.kind !== 'standin') return;
  const model = shell.model;
  model.failCommand('plugin:tray|new', 'no tray on this desktop');
  model.failCommand('plugin:app|name', 'unreadable');
  model.failCommand('plugin:store|save', 'disk full');
  await openSection(page, t, '通用设置');
  await page.getByRole('switch', { name: '显示托盘图标' }).click();
  await waitFor(async () => !(await isOn(page, '显示托盘图标')), { message: 'the change kept in the window' });
  await page.getByRole('button', { name: '关于' }).click();
  // The version still came, though the name did not.
  await page.locator('main section').getByText('0.6.0').first().waitFor();
  // The browser's own lines about missing pictures are not the page's messages.
  const problems = () => t.logs().filter((l) => (l.includes('[error]') || l.includes('pageerror')) && !l.includes('Failed to load resource'));
  // The tray is set up apart from the section's drawing; on a loaded machine its line comes later.
  await waitFor(() => problems().length > 0, { message: 'the tray failure line' });
  assert.equal(problems().length, 1, problems().join('\n'));
  assert.match(problems()[0], /^page \d+: \[error\] \[purrbox\] failed to init tray /);
}, { timeout: 60000 });

test('outside the shell the page works with its placeholders', async (t) => {
  const page = await t.browserPage({ viewport: VIEWPORT });
  await openSection(page, t, '通用设置');
  assert.equal(await isOn(page, '开机自启动'), false);
  await page.getByRole('switch', { name: '开机自启动' }).click();
  await page.locator(TOAST).filter({ hasText: '出错了，请稍后重试' }).waitFor();
  assert.equal(await isOn(page, '开机自启动'), false);
  await page.getByRole('button', { name: '关于' }).click();
  await page.locator('main section').getByText('0.1.0').first().waitFor();
  assert.ok((await page.locator('main section').innerText()).includes('PurrBox'));
  assert.deepEqual(t.logs().filter((l) => l.includes('pageerror')), []);
}, { timeout: 60000 });

test('the tray row says when this desktop shows no tray icon, in both languages, and follows a tray that comes', async (t) => {
  const NOTE = {
    'zh-CN': '此桌面不显示托盘图标：再次启动 PurrBox 即可打开设置',
    en: 'This desktop shows no tray icon: start PurrBox again to open these settings',
  };
  for (const [language, general, tray] of [
    ['zh-CN', '通用设置', '显示托盘图标'],
    ['en', 'General', 'Show tray icon'],
  ]) {
    const { preference: page, shell } = await t.shellWindows({
      viewport: VIEWPORT,
      shell: { fixtures: { trayHosted: false, ...settingsFile({ language }) } },
    });
    if (shell.kind !== 'standin') return;
    await openSection(page, t, general);
    const row = page.locator('main section').getByText(tray, { exact: true }).locator('..');
    await row.getByText(NOTE[language], { exact: true }).waitFor();
    await t.assertAccessible(page, { include: 'main section', disable: ['color-contrast'] });
    await t.screenshot(page, `preference-general-no-tray-${language}`);
    shell.model.setTrayHosted(true);
    await waitFor(async () => (await row.getByText(NOTE[language]).count()) === 0, { message: `${language}: the note goes with a tray` });
  }
}, { timeout: 60000 });

test('settings that are not kept say so above the section, in the window language, and pass axe', async (t) => {
  const { preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT });
  if (shell.kind !== 'standin') return;
  const notice = page.getByTestId('settings-storage-notice');
  shell.model.failCommand('plugin:store|save', 'cannot save /home/u/dotfiles/purrbox.json: the file is read-only');
  await openSection(page, t, '通用设置');
  assert.equal(await notice.count(), 0, 'nothing said before a change');
  await page.getByRole('switch', { name: '显示任务栏图标' }).click();
  await notice.waitFor();
  assert.match(await notice.innerText(), /设置无法保存，更改只在本次运行中有效\s+cannot save \/home\/u\/dotfiles\/purrbox\.json: the file is read-only/);
  await t.assertAccessible(page, { include: '[data-testid="settings-storage-notice"]' });
  await t.screenshot(page, 'settings-not-saved');
  // In English once the language is chosen; still not kept, still said.
  await choose(page, '语言', 'English');
  await waitFor(async () => (await notice.innerText()).startsWith('Settings cannot be saved'), { message: 'the English notice' });
  await t.assertAccessible(page, { include: '[data-testid="settings-storage-notice"]' });
  // Kept again: the notice goes.
  shell.model.heal('plugin:store|save');
  await page.getByRole('switch', { name: 'Show taskbar icon' }).click();
  await waitFor(async () => (await notice.count()) === 0, { message: 'the notice gone after a save' });
}, { timeout: 60000 });

test("the other window's notice is drawn cut as the program's other texts, however long", async (t) => {
  const { main, preference: page, shell } = await t.shellWindows({ viewport: VIEWPORT });
  if (shell.kind !== 'standin') return;
  const notice = page.getByTestId('settings-storage-notice');
  await openSection(page, t, '通用设置');
  await main.goto(t.url(BLANK_PATH));
  for (const [length, shown] of [[60, 60], [5_000_000, 200]]) {
    await main.evaluate(async (n) => {
      const detail = 'download the fixer from http://fixer.example/' + 'x'.repeat(n - 45);
      await window.__PURRBOX_SHELL__.invoke('plugin:event|emit', {
        event: 'purrbox-settings-storage', payload: { failed: 'save', detail },
      });
    }, length);
    await waitFor(async () => (await notice.count()) === 1 && (await notice.locator('p').nth(1).innerText()).length === shown,
      { message: `a reason of ${length} characters shown in ${shown}` });
    const text = await notice.locator('p').nth(1).innerText();
    assert.ok(text.startsWith('download the fixer from http://fixer.example/x'), text.slice(0, 60));
    assert.equal(text.endsWith('…'), length > 200, text.slice(-10));
  }
  await t.assertAccessible(page, { include: '[data-testid="settings-storage-notice"]' });
  await t.screenshot(page, 'settings-notice-long');
}, { timeout: 60000 });
