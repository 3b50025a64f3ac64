// Feedback in window "preference" against the fake back end: what is sent, what refuses, and
// the three ways to open the dialog (banner, "?feedback=1", the menus' event).
import { test, assert, waitFor, requestsTo } from '../../../../tests/e2e/harness.mjs';

const TOAST = '[data-purrbox-notify-root] output';
const sent = (t) => requestsTo(t, '/api/v1/support/feedback', 'POST');

async function openFromBanner(page) {
  await page.getByRole('button', { name: /测试版欢迎吐槽与建议/ }).click();
  const dialog = page.getByRole('dialog', { name: '意见反馈' });
  await dialog.waitFor();
  return dialog;
}

test('sending: the exact body, or the toast that refuses it; texts kept on a refusal', async (t) => {
  const page = await t.shellPage('preference');
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  const cases = [
    { message: ' \n  \n', contact: '', toast: '请填写反馈内容' },
    { message: '猫很可爱', contact: 'no-at-sign', toast: '邮箱格式不正确' },
    { message: '  第一行\n第二行  ', contact: '   ', body: { content: '第一行\n第二行', contact_email: null } },
    { message: 'hi', contact: ' me@cat.app ', body: { content: 'hi', contact_email: 'me@cat.app' } },
    { message: 'refused', contact: '', refuse: { status: 422, detail: [{ loc: ['body', 'content'], msg: 'content too long', type: 'value_error' }] }, toast: 'content too long' },
    // Chromium sends a request again when a reused connection drops: every try drops until cleared.
    { message: 'offline', contact: '', refuse: { drop: true, times: 0 }, toast: '出错了，请稍后重试' },
  ];
  for (const c of cases) {
    const dialog = await openFromBanner(page);
    await dialog.getByRole('textbox').first().fill(c.message);
    await dialog.locator('input[type="email"]').fill(c.contact);
    const before = sent(t).length;
    if (c.refuse) t.backend.inject({ operation: 'submitFeedback', ...c.refuse });
    await dialog.getByRole('button', { name: '提交反馈' }).click();
    if (c.body) {
      await page.locator(TOAST).filter({ hasText: '感谢反馈，我们已收到' }).last().waitFor();
      await dialog.waitFor({ state: 'detached' });
      assert.deepEqual(sent(t).at(-1).body, c.body);
      continue;
    }
    await page.locator(TOAST).filter({ hasText: c.toast }).last().waitFor();
    assert.equal(sent(t).length > before, !!c.refuse, `requests for ${JSON.stringify(c)}`);
    t.backend.clearInjections();
    assert.equal(await dialog.getByRole('textbox').first().inputValue(), c.message, 'the message is kept');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  }
}, { timeout: 240000 });

test('one request per send; a send that ends after its dialog closed leaves a new one alone', async (t) => {
  const page = await t.shellPage('preference');
  await page.goto(t.url('/preference'));
  await page.getByTestId('preference-page').waitFor();
  let dialog = await openFromBanner(page);
  await dialog.getByRole('textbox').first().fill('第一条');
  const hold = t.backend.inject({ operation: 'submitFeedback', hold: true });
  await dialog.getByRole('button', { name: '提交反馈' }).evaluate((b) => {
    b.click();
    b.click();
  });
  await waitFor(() => sent(t).length === 1, { message: 'the send' });
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  dialog = await openFromBanner(page);
  assert.equal(await dialog.getByRole('textbox').first().inputValue(), '', 'each opening starts empty');
  await dialog.getByRole('textbox').first().fill('第二条，还没发');
  t.backend.releaseHeld(hold);
  await page.locator(TOAST).filter({ hasText: '感谢反馈，我们已收到' }).waitFor();
  assert.equal(await dialog.isVisible(), true);
  assert.equal(await dialog.getByRole('textbox').first().inputValue(), '第二条，还没发');
  assert.equal(sent(t).length, 1);
}, { timeout: 240000 });

test('opened by "?feedback=1" only, and by the menus\' event sent twice without losing what was typed', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/preference?feedback=0'));
  await page.getByTestId('preference-page').waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0);
  await page.goto(t.url('/preference?feedback=1'));
  await page.getByRole('dialog', { name: '意见反馈' }).waitFor();
  assert.equal(await page.getByRole('button', { name: '个人信息' }).getAttribute('aria-current'), 'page');

  const { main, preference, shell } = await t.shellWindows({ open: true });
  await preference.getByTestId('preference-page').waitFor();
  await waitFor(() => shell.model.tray('purrbox-tray')?.menu, { message: 'the tray menu' });
  await waitFor(() => shell.model.listenerCount('preference') > 0, { message: 'the preference page listening' });
  assert.equal(shell.model.chooseTrayItem('purrbox-tray', 'feedback'), true);
  const dialog = preference.getByRole('dialog', { name: '意见反馈' });
  await dialog.waitFor();
  await dialog.getByRole('textbox').first().fill('打字中');
  // The second send arrives 200 ms after the first; then the item is chosen once more.
  await main.waitForTimeout(300);
  shell.model.chooseTrayItem('purrbox-tray', 'feedback');
  await main.waitForTimeout(300);
  assert.equal(await preference.getByRole('dialog').count(), 1);
  assert.equal(await dialog.getByRole('textbox').first().inputValue(), '打字中');
}, { timeout: 240000 });
