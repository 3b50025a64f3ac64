// The catalogue data in the real preference page: what the backpack and market ask the server
// for, with whose token, and the task poll that runs only while one of them shows.
import { test, assert, waitFor, answersTaken, runClockUntil } from '../../../../tests/e2e/harness.mjs';

const SIDEBAR = '[data-testid="preference-sidebar"]';
const CATALOGUE = ['listDefaultCats', 'listMyCats', 'listMarketCats', 'listMyTasks', 'getMyCredits'];
const since = (t, seq, op) => t.backend.requestLog.filter((r) => r.seq > seq && (!op || r.operation === op));
const lastSeq = (t) => t.backend.requestLog.at(-1)?.seq ?? 0;

/** Requests the page has sent by now have reached the back end: a marker request sent after them has. */
async function settled(t, page) {
  const marker = `/api/v1/settled-${lastSeq(t)}-${Date.now()}`;
  await page.evaluate((url) => fetch(url).catch(() => undefined), t.backend.origin + marker);
  await waitFor(() => t.backend.requestLog.some((r) => r.path === marker), { message: 'the marker request' });
}

test('a guest’s backpack asks only for the default cats, without a token', async (t) => {
  const { preference: page } = await t.shellWindows({});
  await page.goto(t.url('/preference'));
  await page.locator(SIDEBAR).waitFor();
  await page.getByRole('button', { name: '背包列表' }).click();
  await waitFor(() => since(t, 0, 'listDefaultCats').length === 1, { message: 'the default cats asked for' });
  await page.getByRole('button', { name: '市场' }).click();
  await settled(t, page);
  const asked = since(t, 0).filter((r) => CATALOGUE.includes(r.operation));
  assert.deepEqual([...new Set(asked.map((r) => r.operation))], ['listDefaultCats']);
  assert.deepEqual(asked.filter((r) => r.headers.authorization), []);
}, { timeout: 60000 });

test('logged in: the sections ask with the token; the 2.5 s poll runs in backpack and market only', async (t) => {
  const { users, cats } = t.fixtures;
  const token = t.backend.login(users.alice.email);
  t.backend.seed({ tasks: [{ email: users.alice.email, cat_id: cats.biscuit, kind: 'walk', status: 'running', progress: 50 }] });
  const { preference: page } = await t.shellWindows({ clock: true, storage: { access_token: token } });
  const tasks = answersTaken(page, '/api/v1/tasks/');
  await page.goto(t.url('/preference'));
  await page.locator(SIDEBAR).waitFor();
  // The profile's credits card asks for the summary itself; the lists and tasks wait.
  const lists = CATALOGUE.filter((op) => op !== 'getMyCredits');
  assert.deepEqual(since(t, 0).filter((r) => lists.includes(r.operation)), [], 'no lists while the profile shows');

  await page.getByRole('button', { name: '背包列表' }).click();
  for (const op of ['listDefaultCats', 'listMyCats', 'listMyTasks', 'getMyCredits']) {
    await waitFor(() => since(t, 0, op).length > 0, { message: op });
    assert.equal(since(t, 0, op)[0].headers.authorization, `Bearer ${token}`);
  }
  assert.deepEqual(since(t, 0, 'listMyCats')[0].query, { skip: ['0'], limit: ['8'] });
  assert.deepEqual(since(t, 0, 'listMyTasks')[0].query, { limit: ['20'] });

  // The poll's 2.5 s count from when the page took the last task list (the clock runs on here).
  const tasksTaken = async (n) => waitFor(async () => (await tasks()) >= n, { message: `task list ${n} taken` });
  let mark = lastSeq(t);
  await tasksTaken(since(t, 0, 'listMyTasks').length);
  await runClockUntil(page, () => since(t, mark, 'listMyTasks').length === 1, { most: 3000, message: 'the poll in the backpack' });

  await page.getByRole('button', { name: '市场' }).click();
  await waitFor(() => since(t, mark, 'listMarketCats').length === 1, { message: 'the market list' });
  await tasksTaken(since(t, 0, 'listMyTasks').length);
  mark = lastSeq(t);
  await runClockUntil(page, () => since(t, mark, 'listMyTasks').length === 1, { most: 3000, message: 'the poll in the market' });

  await page.getByRole('button', { name: '猫咪设置' }).click();
  mark = lastSeq(t);
  await page.clock.runFor(10000);
  await settled(t, page);
  assert.deepEqual(since(t, mark).filter((r) => CATALOGUE.includes(r.operation)).map((r) => r.operation), []);
}, { timeout: 60000 });
