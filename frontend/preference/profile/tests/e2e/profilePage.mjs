// Helpers of the profile section's page tests: the section in the real preference window, its
// toasts, and the exact bodies the page sent (the back end's log masks passwords).
import { waitFor } from '../../../../tests/e2e/harness.mjs';

export const toasts = (page) => page.locator('[data-purrbox-notify-root] output').allInnerTexts();

/** Waits for the toasts to be exactly `expected` (in order), the way they are drawn. */
export async function expectToasts(page, expected, message = 'toasts') {
  const want = JSON.stringify(expected);
  return waitFor(async () => JSON.stringify(await toasts(page)) === want, {
    timeout: 15000,
    message: `${message}: ${want} (shown: ${JSON.stringify(await toasts(page).catch(() => []))})`,
  });
}

export const storedToken = (page) => page.evaluate(() => localStorage.getItem('access_token'));
export const pathname = (page) => page.evaluate(() => location.pathname);

const settingsFile = (language) => ({ fixtures: { files: { 'pet-settings.json': JSON.stringify({ settings: { language } }) } } });

/**
 * The two windows of one shell with "/preference" loaded in "preference" (the cat window stays
 * blank unless `cat` is set). `token`: log that e-mail in first. Answers the windows and `sent`,
 * every API request the preference page sent with its raw body.
 */
export async function openProfile(t, { email, language = 'zh-CN', cat = false } = {}) {
  const storage = email ? { access_token: t.backend.login(email) } : {};
  const windows = await t.shellWindows({ storage, shell: settingsFile(language) });
  const { main, preference } = windows;
  const sent = [];
  preference.on('request', (request) => {
    const url = new URL(request.url());
    if (!url.pathname.startsWith('/api/v1/')) return;
    sent.push({ method: request.method(), path: url.pathname, headers: request.headers(), body: request.postData() });
  });
  if (cat) await main.goto(t.url('/'));
  await preference.goto(t.url('/preference'));
  await preference.getByTestId(email ? 'profile-account' : 'login-email-input').waitFor({ timeout: 20000 });
  return { ...windows, sent, storage };
}

/** The fields of a multipart body, in order; a JSON body parsed. */
export function bodyFields(request) {
  if (!request?.body) return undefined;
  const type = request.headers['content-type'] ?? '';
  if (type.startsWith('application/json')) return JSON.parse(request.body);
  const fields = {};
  for (const match of request.body.matchAll(/name="([^"]+)"\r\n\r\n([\s\S]*?)\r\n--/g)) fields[match[1]] = match[2];
  return fields;
}

/** What the page sent to `path` (POST/PATCH/PUT), oldest first. */
export const sentTo = (sent, path) => sent.filter((request) => request.path === path && request.method !== 'GET');

/** The error text drawn under a field (its `FieldError`; a password's show button skipped), or null. */
export async function errorUnder(page, testId) {
  const texts = await page.getByTestId(testId).locator('xpath=ancestor::span[1]/following-sibling::div').allInnerTexts();
  return texts.filter((text) => text !== '显示' && text !== '隐藏')[0] ?? null;
}
