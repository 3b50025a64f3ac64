// A second start on a desktop without a tray while the cat lets clicks through: the preference
// window is the only way back, so it opens at the click-through switch, in both languages.
import { test, assert, waitFor } from '../../../tests/e2e/harness.mjs';

const VIEWPORT = { width: 860, height: 620 };
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });

test('a second start with click-through on opens the settings at the click-through switch', async (t) => {
  const cases = [
    // [language, logged in, section, switch, section left before]
    ['zh-CN', false, '猫咪设置', '窗口穿透', '个人信息'],
    ['en', true, 'Cat', 'Click-through', 'About'],
  ];
  for (const [language, loggedIn, section, name, before] of cases) {
    const storage = loggedIn ? { access_token: t.backend.login(t.fixtures.users.alice.email) } : undefined;
    const { main, preference: page, shell } = await t.shellWindows({
      viewport: VIEWPORT,
      storage,
      shell: { fixtures: { trayHosted: false, ...settingsFile({ language, passThrough: true }) } },
    });
    if (shell.kind !== 'standin') return;
    const model = shell.model;
    await Promise.all([main.goto(t.url('/')), page.goto(t.url('/preference'))]);
    await page.locator('[data-testid="preference-sidebar"]').waitFor();
    // The user had left the window on another section.
    if (before !== '个人信息') await page.locator('[data-testid="preference-sidebar"]').getByRole('button', { name: before }).click();
    await page.getByRole('region', { name: before }).waitFor();
    // The page's listeners are made together at mount; the feedback one stands for them all.
    await waitFor(
      () => model.listenerCount('main', 'purrbox-started-again') > 0 && model.listenerCount('preference', 'purrbox-open-feedback') > 0,
      { message: `${language}: both pages listen` },
    );
    model.startAgain();

    await page.getByRole('region', { name: section }).waitFor();
    assert.equal(model.window('preference').visible, true, `${language}: the window shows`);
    const control = page.getByRole('switch', { name });
    await waitFor(async () => control.evaluate((el) => el === document.activeElement), { message: `${language}: the switch has focus` });
    assert.equal(await control.getAttribute('aria-checked'), 'true');
    // The kit's focus mark is drawn, though focus came from script after pointer use; on that
    // switch alone.
    const outline = (el) => {
      const s = getComputedStyle(el);
      return `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor} ${s.outlineOffset}`;
    };
    const marked = 'solid 2px rgb(255, 204, 0) 2px';
    // (Its colour and offset take the switch's transition to get there.)
    await waitFor(async () => (await control.evaluate(outline)) === marked, { message: `${language}: the switch is marked, not ${await control.evaluate(outline)}` });
    const outlined = await page.getByRole('switch').evaluateAll((all) => all.filter((el) => getComputedStyle(el).outlineStyle !== 'none').length);
    assert.equal(outlined, 1, `${language}: one switch marked`);
    // In view: inside the window and inside the main area's visible part.
    const box = await control.boundingBox();
    const area = await page.locator('main').evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { top: r.top, bottom: r.top + el.clientHeight, left: r.left, right: r.left + el.clientWidth };
    });
    assert.ok(box.y >= area.top && box.y + box.height <= Math.min(area.bottom, VIEWPORT.height), `${language}: ${JSON.stringify({ box, area })}`);
    assert.ok(box.x >= area.left && box.x + box.width <= Math.min(area.right, VIEWPORT.width), `${language}: ${JSON.stringify({ box, area })}`);
    await t.assertAccessible(page, { include: 'main', disable: ['color-contrast'] });
    await t.screenshot(page, `second-start-pass-through-${language}`);

    // The mark goes with the first press of the pointer, as a keyboard mark would.
    await page.getByRole('region', { name: section }).getByText(section, { exact: true }).first().click();
    await waitFor(async () => (await control.evaluate(outline)) !== marked, { message: `${language}: the mark goes` });

    // The sidebar still chooses freely, and the request is not repeated when the section comes back.
    await page.locator('[data-testid="preference-sidebar"]').getByRole('button', { name: before }).click();
    await page.getByRole('region', { name: before }).waitFor();
    await page.locator('[data-testid="preference-sidebar"]').getByRole('button', { name: section }).click();
    await page.getByRole('region', { name: section }).waitFor();
    assert.equal(await control.evaluate((el) => el === document.activeElement), false, `${language}: no focus taken again`);
  }
}, { timeout: 120000 });

test('a second start with click-through off and no tray opens the settings where they were', async (t) => {
  const { main, preference: page, shell } = await t.shellWindows({
    viewport: VIEWPORT,
    shell: { fixtures: { trayHosted: false } },
  });
  if (shell.kind !== 'standin') return;
  const model = shell.model;
  await Promise.all([main.goto(t.url('/')), page.goto(t.url('/preference'))]);
  await page.locator('[data-testid="preference-sidebar"]').getByRole('button', { name: '关于' }).click();
  await waitFor(() => model.listenerCount('main', 'purrbox-started-again') > 0, { message: 'the cat page listens' });
  model.startAgain();
  await waitFor(() => model.window('preference').visible, { message: 'the window shows' });
  await page.waitForTimeout(500);
  await page.getByRole('region', { name: '关于软件' }).waitFor();
  assert.equal(await page.getByRole('region', { name: '猫咪设置' }).count(), 0);
}, { timeout: 60000 });
