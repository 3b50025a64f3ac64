// @vitest-environment node
// The fake back end's own behaviour: task life cycle, control API, CORS, pictures, the command line.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { beforeEach, describe, expect, it } from 'vitest';
import { ApiError, CatsService, CreditsService, SupportService, TasksService, UsersService, apiErrorMessage, type Cat } from '@/core/api';
import { FIXTURES, TEST_MARK_HEADER } from '../server';
import { backend, setToken, token, useFakeBackend } from './fakeBackend';
import { catLooks, catPicture } from '../images';

const { users, cats } = FIXTURES;

useFakeBackend();
beforeEach(() => setToken(backend.login(users.alice.email)));

async function control(method: string, path: string, body?: unknown): Promise<any> {
  const response = await fetch(`${backend.origin}/__control${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(response.status).toBe(200);
  return response.json();
}

const credits = async () => (await CreditsService.getMyCredits()).credits;
const failure = (promise: Promise<unknown>) => promise.then(() => undefined, (error: unknown) => error);

describe('generation tasks', () => {
  it('steps pending, running, success and puts the animation on the cat', async () => {
    const { task } = await CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'walk' } });
    expect(await credits()).toBe(400);
    // The messages are the server's own words, shown on the cards as they come.
    const steps = [[task.status, task.message]];
    for (let step = 0; step < 2; step += 1) {
      await control('POST', '/tasks/advance', { id: task.id });
      const list = await TasksService.listMyTasks({ limit: 20 });
      steps.push([list.data[0].status, list.data[0].message]);
    }
    expect(steps).toEqual([
      ['pending', '排队中'],
      ['running', '正在生成走路动画'],
      ['success', '生成完成'],
    ]);
    const cat = await CatsService.getCatById({ catId: cats.pudding });
    expect(cat.gif_url).toMatch(/walk\.gif\?v=2$/);
    // finished tasks no longer step
    expect((await control('POST', '/tasks/advance', { id: task.id })).tasks).toEqual([]);
  });

  it('refunds a failed task in the ledger', async () => {
    const { task } = await CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'cute' } });
    await control('POST', '/tasks/advance', { id: task.id, toEnd: true, outcome: 'failed', error: 'model overloaded' });
    const [latest] = (await TasksService.listMyTasks()).data;
    expect(latest).toMatchObject({ id: task.id, status: 'failed', error: 'model overloaded' });
    const ledger = await CreditsService.listMyLedger({ limit: 3 });
    expect(ledger.data.map(({ amount, reason, balance_after }) => [amount, reason, balance_after])).toEqual([
      [100, 'cat_animate_refund', 500],
      [-100, 'cat_animate', 400],
      [300, 'recharge', 500],
    ]);
    expect((await CatsService.getCatById({ catId: cats.pudding })).gif_cute_url).toBeNull();
    // Without a reason of its own, the failure says so in the product's language.
    const { task: walk } = await CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'walk' } });
    await control('POST', '/tasks/advance', { id: walk.id, toEnd: true, outcome: 'failed' });
    expect(await TasksService.getTask({ taskId: walk.id })).toMatchObject({ status: 'failed', message: '生成失败', error: '生成失败，请稍后重试' });
  });

  it('gives a new cat its picture and a market place once its task succeeds', async () => {
    const { task } = await CatsService.createCatFromTraits({
      requestBody: { name: ' Nori ', breed: 'ragdoll', art_style: 'ink', face: 'round', body: 'slim', fur_color: 'black', fur_length: 'long', fur_texture: 'wavy', user_note: null },
    });
    const catId = task.cat_id as string;
    expect((await CatsService.getCatById({ catId })).image_url).toBeNull();
    backend.advanceTasks({ toEnd: true });
    const cat = await CatsService.getCatById({ catId });
    expect(cat).toMatchObject({ name: 'Nori', is_public: false });
    expect(cat.image_url).toMatch(/image\.png/);
    setToken(backend.login(users.carol.email));
    const market = await CatsService.listMarketCats({ name: 'nori' });
    expect(market.data.map((entry: Cat) => [entry.id, entry.in_backpack])).toEqual([[catId, false]]);
  });

  it('steps tasks by itself when asked to', async () => {
    backend.configure({ autoAdvanceMs: 20 });
    try {
      const { task } = await CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'walk' } });
      await expect.poll(async () => (await TasksService.getTask({ taskId: task.id })).status, { timeout: 10000 }).toBe('success');
    } finally {
      backend.configure({ autoAdvanceMs: 0 });
    }
  });
});

describe('control API', () => {
  it.each<[string, Record<string, unknown>, string]>([
    ['code with params', { detail: { error: 'FIELD_REQUIRED', params: { field: 'breed' } } }, 'Breed is required'],
    ['validation list', { detail: [{ loc: ['body', 'x'], msg: 'Field required', type: 'missing' }] }, 'Field required'],
    ['plain text', { detail: 'Server is napping' }, 'Server is napping'],
    ['whole body', { body: { detail: { error: 'INSUFFICIENT_CREDITS' } } }, 'Not enough credits — recharge or buy once'],
    ['non-JSON page', { body: '<html>bad gateway</html>', contentType: 'text/html' }, 'Something went wrong. Please try again.'],
  ])('injects the next answer: %s', async (_name, answer, text) => {
    await control('POST', '/inject', { operation: 'getMyCredits', status: 502, ...answer });
    const error = await failure(CreditsService.getMyCredits());
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).status).toBe(502);
    expect(apiErrorMessage(error, 'en')).toBe(text);
    // only the next answer
    expect(await credits()).toBe(500);
  });

  it('matches by method and path template, a given number of times', async () => {
    await control('POST', '/inject', { method: 'POST', path: '/api/v1/cats/{cat_id}/animate', status: 409, times: 2, detail: { error: 'ANIMATION_IN_PROGRESS' } });
    const order = () => failure(CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'walk' } }));
    expect(await order()).toMatchObject({ status: 409, message: 'Conflict' });
    expect(await order()).toMatchObject({ status: 409 });
    expect(await order()).toBeUndefined();
  });

  it('matches one page of a list by its query string', async () => {
    backend.inject({ operation: 'listMyCats', search: '?skip=8&limit=8', status: 500, times: 0 });
    expect(await failure(CatsService.listMyCats({ skip: 0, limit: 8 }))).toBeUndefined();
    expect(await failure(CatsService.listMyCats({ skip: 8, limit: 8 }))).toMatchObject({ status: 500 });
    expect(await failure(CatsService.listMyCats({ skip: 8, limit: 8 }))).toMatchObject({ status: 500 });
  });

  it('delays, holds and drops answers', async () => {
    backend.inject({ operation: 'getAppVersion', delayMs: 150 });
    const started = Date.now();
    await failure(SupportService.getAppVersion());
    expect(Date.now() - started).toBeGreaterThanOrEqual(140);

    backend.inject({ operation: 'getMyCredits', hold: true });
    let settled = false;
    const held = CreditsService.getMyCredits().then((summary) => {
      settled = true;
      return summary;
    });
    await expect.poll(async () => (await control('GET', '/held')).held.length, { timeout: 5000 }).toBe(1);
    expect(settled).toBe(false);
    expect(await control('POST', '/held/release', {})).toEqual({ released: 1 });
    expect((await held).credits).toBe(500);

    backend.inject({ operation: 'readUserMe', drop: true });
    const dropped = await failure(UsersService.readUserMe());
    expect(dropped).toBeInstanceOf(Error);
    expect(dropped).not.toBeInstanceOf(ApiError);
    expect(apiErrorMessage(dropped, 'zh-CN')).toBe('出错了，请稍后重试');
    expect(backend.requests({ operation: 'readUserMe' }).at(-1)?.status).toBe('dropped');
  });

  it('keeps a request log without passwords', async () => {
    await control('DELETE', '/requests');
    await CatsService.listMyCats({ skip: 0, limit: 8, name: 'co' });
    await UsersService.updatePasswordMe({ requestBody: { current_password: users.alice.password, new_password: 'fresh-password' } });
    const { requests } = await control('GET', '/requests');
    expect(requests.map((entry: any) => [entry.operation, entry.status])).toEqual([
      ['listMyCats', 200],
      ['updatePasswordMe', 200],
    ]);
    expect(requests[0].query).toEqual({ skip: ['0'], limit: ['8'], name: ['co'] });
    expect(requests[1].body).toEqual({ current_password: '***', new_password: '***' });
    expect(JSON.stringify(requests)).not.toContain('fresh-password');
    const since = (await control('GET', `/requests?since=${requests[0].seq}`)).requests;
    expect(since.map((entry: any) => entry.operation)).toEqual(['updatePasswordMe']);
  });

  it('resets, seeds, logs in and revokes', async () => {
    const seeded = await control('POST', '/seed', {
      users: [{ email: 'dora@purrbox.test', password: 'dora-password', credits: 5 }],
      cats: [{ name: 'Dumpling', owner: 'dora@purrbox.test', walk: true }],
      release: { version: '0.9.0', download_url: 'https://purrbox.app/get' },
    });
    const { access_token } = await control('POST', '/login', { email: 'dora@purrbox.test' });
    setToken(access_token);
    expect(await CatsService.listMyCats()).toMatchObject({ count: 1, data: [{ id: seeded.cats[0], name: 'Dumpling' }] });
    expect(await SupportService.getAppVersion()).toEqual({ version: '0.9.0', download_url: 'https://purrbox.app/get' });
    expect(await control('POST', '/revoke', { token })).toEqual({ revoked: 1 });
    expect(await failure(UsersService.readUserMe())).toMatchObject({ status: 403 });
    await control('POST', '/reset', { seed: 'empty' });
    setToken('');
    expect((await CatsService.listDefaultCats()).count).toBe(2);
    expect((await control('GET', '/state')).users).toEqual([]);
  });

  it('turns away, unlogged, a request marked for another test than the current one', async () => {
    await control('POST', '/reset', { mark: 'earlier' });
    backend.reset('test', 'current');
    backend.reset('test'); // a reset within the test keeps its mark
    // [mark sent, answered]
    const cases: Array<[string | undefined, boolean]> = [
      ['earlier', false],
      ['current', true],
      [undefined, true],
    ];
    for (const [mark, answered] of cases) {
      const sent = fetch(`${backend.origin}/api/v1/cats/defaults`, { headers: mark ? { [TEST_MARK_HEADER]: mark } : {} });
      expect(await sent.then((r) => r.ok, () => false), String(mark)).toBe(answered);
    }
    expect(backend.requests().map((entry) => entry.headers[TEST_MARK_HEADER])).toEqual(['current', undefined]);
  });

  it('finds accounts by their current address after changes and deletions', async () => {
    await UsersService.updateUserMe({ requestBody: { email: 'Alice.New@purrbox.test' } });
    setToken(backend.login(users.admin.email));
    await UsersService.updateUser({ userId: users.bob.id, requestBody: { email: 'bob2@purrbox.test' } });
    await UsersService.deleteUser({ userId: users.carol.id });
    // [address, whose account it now is]
    const cases: Array<[string, string | undefined]> = [
      ['alice.new@purrbox.test', users.alice.id],
      [' ALICE.NEW@purrbox.test ', users.alice.id],
      [users.alice.email, undefined],
      ['bob2@purrbox.test', users.bob.id],
      [users.bob.email, undefined],
      [users.carol.email, undefined],
    ];
    for (const [email, id] of cases) expect(backend.world.findUserByEmail(email)?.id, email).toBe(id);
    // Freed addresses can be taken again; a held one cannot.
    await UsersService.createUser({ requestBody: { email: users.alice.email, password: 'password123' } });
    expect(await failure(UsersService.createUser({ requestBody: { email: 'bob2@purrbox.test', password: 'password123' } }))).toMatchObject({ status: 409 });
  });
});

describe('serving', () => {
  it.each([
    ['the app', 'purrbox://localhost', true],
    ['a test page', 'http://127.0.0.1:5173', true],
    ['the dev server', 'http://localhost:4173', true],
    ['another site', 'http://evil.example', false],
    ['https loopback', 'https://127.0.0.1', false],
    ['a look-alike', 'http://127.0.0.1.evil.example', false],
  ])('CORS for %s', async (_name, origin, allowed) => {
    const preflight = await fetch(`${backend.origin}/api/v1/cats/`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization' },
    });
    expect(preflight.status).toBe(allowed ? 204 : 403);
    expect(preflight.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
    if (allowed) expect(preflight.headers.get('access-control-allow-headers')).toBe('authorization');
    const answer = await fetch(`${backend.origin}/api/v1/cats/defaults`, { headers: { Origin: origin } });
    expect(answer.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
  });

  it('serves a valid picture for every URL it hands out', async () => {
    const urls = new Set<string>();
    const collect = (cat: Cat) => {
      for (const url of [cat.image_url, cat.gif_url, cat.image_cute_url, cat.gif_cute_url, cat.gif_sleep_url]) if (url) urls.add(url);
    };
    (await CatsService.listDefaultCats()).data.forEach(collect);
    (await CatsService.listMyCats()).data.forEach(collect);
    (await CatsService.listMarketCats()).data.forEach(collect);
    urls.add((await UsersService.readUserMe()).avatar as string);
    expect(urls.size).toBeGreaterThanOrEqual(12);
    for (const url of urls) {
      const response = await fetch(url);
      const bytes = Buffer.from(await response.arrayBuffer());
      expect(response.status, url).toBe(200);
      if (url.includes('.gif')) {
        expect(response.headers.get('content-type')).toBe('image/gif');
        expect(bytes.subarray(0, 6).toString('latin1')).toBe('GIF89a');
        expect(bytes.at(-1)).toBe(0x3b);
      } else {
        expect(response.headers.get('content-type')).toBe('image/png');
        expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
        expect(bytes.subarray(-8, -4).toString('latin1')).toBe('IEND');
      }
    }
  });

  it('draws every look whole: stills and 8-frame animations of 320 × 320, a few tens of KB each', () => {
    const files = ['image.png', 'walk.gif', 'cute-image.png', 'cute.gif', 'sleep.gif'] as const;
    const seen = new Set<string>();
    for (const look of catLooks) {
      for (const file of files) {
        const bytes = catPicture('20000000-0000-4000-8000-000000000001', file, look);
        expect(bytes.length, `${look} ${file}`).toBeLessThan(48 * 1024);
        seen.add(bytes.toString('base64'));
        if (file.endsWith('.gif')) {
          expect([bytes.readUInt16LE(6), bytes.readUInt16LE(8)], `${look} ${file}`).toEqual([320, 320]);
          // One graphic control block per frame.
          expect(bytes.toString('latin1').split('\x21\xf9\x04').length - 1, `${look} ${file}`).toBe(8);
        } else {
          expect([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], `${look} ${file}`).toEqual([320, 320]);
        }
      }
    }
    expect(seen.size).toBe(catLooks.length * files.length);
  });

  it('answers unknown paths and methods like the real server', async () => {
    expect((await fetch(`${backend.origin}/api/v1/nope`)).status).toBe(404);
    expect((await fetch(`${backend.origin}/api/v1/cats/defaults`, { method: 'DELETE' })).status).toBe(405);
    // no trailing slash is a different path
    expect((await fetch(`${backend.origin}/api/v1/cats`)).status).toBe(404);
  });

  it('starts from the command line on 127.0.0.1 and stops on SIGTERM', async () => {
    const entry = fileURLToPath(new URL('../main.mjs', import.meta.url));
    const child = spawn(process.execPath, [entry, '--port', '0', '--seed', 'demo'], { stdio: ['ignore', 'pipe', 'pipe'] });
    try {
      const line = await new Promise<string>((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (chunk: Buffer) => {
          out += chunk.toString();
          if (out.includes('\n')) resolve(out);
        });
        child.once('exit', (code) => reject(new Error(`exited ${code}`)));
      });
      const origin = /http:\/\/127\.0\.0\.1:\d+/.exec(line)?.[0];
      expect(origin).toBeDefined();
      const form = new FormData();
      form.append('username', 'demo@purrbox.app');
      form.append('password', 'purrbox-demo');
      const login = await fetch(`${origin}/api/v1/login/access-token`, { method: 'POST', body: form });
      const { access_token } = await login.json();
      const main = await fetch(`${origin}/api/v1/cats/main`, { headers: { Authorization: `Bearer ${access_token}` } });
      expect(main.status).toBe(200);
      expect((await main.json()).gif_url).toMatch(/walk\.gif/);
    } finally {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      expect(await exited).toBe(0);
    }
  }, 60000);

  it('started on a port that is taken, says so and ends with status 3', async () => {
    const entry = fileURLToPath(new URL('../main.mjs', import.meta.url));
    const port = new URL(backend.origin).port;
    const child = spawn(process.execPath, [entry, '--port', port, '--seed', 'demo'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    child.stderr.on('data', (chunk: Buffer) => {
      err += chunk.toString();
    });
    const code = await new Promise((resolve) => child.once('exit', resolve));
    expect(code).toBe(3);
    expect(err.trim()).toBe(`port ${port} is in use: stop the demo back end or whatever holds it`);
  }, 60000);
});
