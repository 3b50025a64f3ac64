import { test, assert, waitForRoute } from '../../../tests/e2e/harness.mjs';

test('smoke: the cat page loads outside the shell', async (t) => {
  const page = await t.browserPage();
  await page.goto(t.url('/'));
  await waitForRoute(page, '/');
  await page.getByTestId('desktop-cat-page').waitFor();
  assert.equal(await page.title(), 'PurrBox');
});
