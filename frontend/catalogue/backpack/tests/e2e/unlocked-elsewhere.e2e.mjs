// The backpack card of a cat whose cute animation was unlocked where the preference page did not
// see it: from the cat window's menu, or on the server behind the page's back.
import { test, assert, waitFor } from '../../../../tests/e2e/harness.mjs';

const SIDEBAR = '[data-testid="preference-sidebar"]';
const CARD = '[data-testid="cat-card"]';
const TOAST = '[data-purrbox-notify-root] output';
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });
const card = (page, name) => page.locator(CARD).filter({ hasText: name });
const orders = (t) => t.backend.requestLog.filter((r) => r.operation === 'animateCat');

/** What the card offers: the unlock button or the unlocked tag, and its picture count. */
async function cuteShown(page, name) {
  const c = card(page, name);
  return {
    button: await c.getByRole('button', { name: '解锁撒娇' }).count(),
    tag: await c.getByText('已解锁撒娇', { exact: true }).count(),
    pictures: await c.getByTestId('cat-picture-count').innerText().catch(() => ''),
  };
}

const stale = { button: 1, tag: 0, pictures: '2' };
const unlocked = { button: 0, tag: 1, pictures: '4' };

async function openBackpack(page, t) {
  await page.goto(t.url('/preference'));
  await page.locator(SIDEBAR).getByRole('button', { name: '背包列表' }).click();
  await card(page, 'Biscuit').getByRole('button', { name: '改名' }).waitFor();
}

async function cardShows(page, name, expected, message) {
  await waitFor(async () => JSON.stringify(await cuteShown(page, name)) === JSON.stringify(expected), {
    message: async () => `${message}: ${JSON.stringify(await cuteShown(page, name))}`,
    timeout: 30000,
  });
}

test('a cute unlock from the cat menu reaches the backpack card, also after a section switch', async (t) => {
  const { alice } = t.fixtures.users;
  const { biscuit } = t.fixtures.cats;
  const { main, preference, shell } = await t.shellWindows({
    storage: { access_token: t.backend.login(alice.email) },
    shell: { fixtures: settingsFile({ desktopCatId: biscuit }) },
  });
  if (shell.kind !== 'standin') return;
  const model = shell.model;
  await main.goto(t.url('/'));
  await main.locator('[data-testid="desktop-cat-page"] img').waitFor();
  await waitFor(() => model.listenerCount('main', 'pet-settings-changed') > 0, { message: 'the cat page listens' });
  await openBackpack(preference, t);
  await cardShows(preference, 'Biscuit', stale, 'before the unlock');

  // The cat menu's "撒娇", the order, the generation finished by the server.
  model.onPopup = () => 'cute';
  await main.mouse.click(160, 200, { button: 'right' });
  const dialog = main.getByRole('dialog');
  await dialog.getByRole('button', { name: '确认支付' }).click();
  await waitFor(() => orders(t).length === 1, { message: 'the order' });
  await dialog.waitFor({ state: 'detached' });
  t.backend.advanceTasks({ toEnd: true });
  await waitFor(() => model.storeFile('pet-settings.json')?.settings?.desktopCatCuteGifUrl, {
    message: 'the cat window stored its cute animation',
    timeout: 30000,
  });
  await cardShows(preference, 'Biscuit', unlocked, 'the card after the unlock');

  await preference.locator(SIDEBAR).getByRole('button', { name: '市场' }).click();
  await preference.locator(CARD).first().waitFor();
  await preference.locator(SIDEBAR).getByRole('button', { name: '背包列表' }).click();
  await cardShows(preference, 'Biscuit', unlocked, 'the card after a section switch');
  assert.equal(orders(t).length, 1, 'nothing ordered again');
}, { timeout: 90000 });

test('an order refused because the animation exists has the card read again', async (t) => {
  const { alice } = t.fixtures.users;
  const { biscuit } = t.fixtures.cats;
  const { preference: page, shell } = await t.shellWindows({ storage: { access_token: t.backend.login(alice.email) } });
  if (shell.kind !== 'standin') return;
  await openBackpack(page, t);
  await cardShows(page, 'Biscuit', stale, 'before');
  // Unlocked on the server where this page did not see it.
  t.backend.world.cats.get(biscuit).cute = true;
  await card(page, 'Biscuit').getByRole('button', { name: '解锁撒娇' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '确认支付' }).click();
  await page.locator(TOAST).filter({ hasText: '这个动作已经解锁了' }).waitFor();
  await cardShows(page, 'Biscuit', unlocked, 'the card after the refusal');
  assert.equal(await page.getByRole('dialog').count(), 0);
}, { timeout: 120000 });
