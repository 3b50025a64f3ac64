// Every operation of the client against the fake back end, through the browser transport (jsdom XHR,
// so CORS is in play as in the app).
import { describe, expect, it } from 'vitest';
import {
  ApiError,
  CatsService,
  CreditsService,
  LoginService,
  SupportService,
  TasksService,
  UsersService,
  apiErrorMessage,
  type Cat,
  type CatTask,
  type User,
} from '@/core/api';
import { routes } from '../routes';
import { FIXTURES } from '../server';
import { backend, setToken, token, useFakeBackend } from './fakeBackend';

const { users, cats } = FIXTURES;
type Who = keyof typeof users;

useFakeBackend();

const login = (who: Who) => {
  setToken(backend.login(users[who].email));
};
const world = () => backend.world;
const user = (who: Who) => world().users.get(users[who].id)!;
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0]);
const traits = {
  name: null,
  breed: 'british_shorthair',
  art_style: 'anime',
  face: 'round',
  body: 'fluffy',
  fur_color: 'orange',
  fur_length: 'short',
  fur_texture: 'fluffy',
  user_note: null,
};
const newTask = (who: Who, catId: string) =>
  backend.seed({ tasks: [{ email: users[who].email, cat_id: catId, kind: 'walk' }] }).tasks[0];

interface OperationCase {
  op: string;
  who?: Who;
  setup?: () => unknown;
  call: (setup: unknown) => Promise<unknown>;
  method: string;
  path: string | ((setup: unknown) => string);
  search?: string;
  /** Logged body: JSON record, or the form fields. */
  body?: unknown;
  form?: boolean;
  check: (answer: any, setup: unknown) => void;
}

const operations: OperationCase[] = [
  // Cats
  {
    op: 'listDefaultCats',
    call: () => CatsService.listDefaultCats(),
    method: 'GET',
    path: '/api/v1/cats/defaults',
    check: (answer) => {
      expect(answer.count).toBe(2);
      expect(answer.data.map((cat: Cat) => cat.id)).toEqual([FIXTURES.builtInCats.mochi, FIXTURES.builtInCats.tofu]);
      expect(answer.data[0]).toMatchObject({ is_public: true, name: 'Mochi' });
      expect(answer.data[0].gif_url).toMatch(/\/walk\.gif/);
    },
  },
  {
    op: 'listMyCats',
    who: 'alice',
    call: () => CatsService.listMyCats({ skip: 0, limit: 8 }),
    method: 'GET',
    path: '/api/v1/cats/',
    search: '?skip=0&limit=8',
    check: (answer) => {
      expect(answer.count).toBe(4);
      expect(answer.data.map((cat: Cat) => cat.name)).toEqual(['Maple', 'Cocoa', 'Pudding', 'Biscuit']);
    },
  },
  {
    op: 'listMyCats',
    who: 'alice',
    call: () => CatsService.listMyCats({ skip: 0, limit: 8, name: 'co' }),
    method: 'GET',
    path: '/api/v1/cats/',
    search: '?skip=0&limit=8&name=co',
    check: (answer) => expect(answer).toMatchObject({ count: 1, data: [{ id: cats.cocoa, name: 'Cocoa' }] }),
  },
  {
    op: 'listMarketCats',
    who: 'alice',
    call: () => CatsService.listMarketCats({ skip: 0, limit: 8 }),
    method: 'GET',
    path: '/api/v1/cats/market',
    search: '?skip=0&limit=8',
    check: (answer) =>
      expect(answer.data.map((cat: Cat) => [cat.name, cat.in_backpack])).toEqual([
        ['Sesame', false],
        ['Maple', true],
      ]),
  },
  {
    op: 'purchaseMarketCat',
    who: 'alice',
    call: () => CatsService.purchaseMarketCat({ catId: cats.sesame }),
    method: 'POST',
    path: `/api/v1/cats/market/${cats.sesame}/purchase`,
    check: () => expect(world().inBackpack(users.alice.id, cats.sesame)).toBe(true),
  },
  {
    op: 'createCatFromTraits',
    who: 'alice',
    call: () => CatsService.createCatFromTraits({ requestBody: traits }),
    method: 'POST',
    path: '/api/v1/cats/from-traits',
    body: traits,
    check: (answer) => {
      expect(answer.task).toMatchObject({ status: 'pending', progress: 0, error: null });
      expect(world().cats.get(answer.task.cat_id)?.owner_id).toBe(users.alice.id);
      expect(user('alice').credits).toBe(490);
    },
  },
  {
    op: 'createCatFromUpload',
    who: 'alice',
    call: () =>
      CatsService.createCatFromUpload({
        formData: { image: new File([PNG], 'cat.png', { type: 'image/png' }), art_style: 'watercolor', name: null, background: undefined },
      }),
    method: 'POST',
    path: '/api/v1/cats/from-upload',
    form: true,
    body: { image: { filename: 'cat.png', type: 'image/png', size: PNG.length }, art_style: 'watercolor' },
    check: (answer) => {
      expect(answer.task.status).toBe('pending');
      expect(world().cats.get(answer.task.cat_id)?.image).toBe(false);
    },
  },
  {
    op: 'getMyMainCat',
    who: 'alice',
    call: () => CatsService.getMyMainCat(),
    method: 'GET',
    path: '/api/v1/cats/main',
    check: (answer) => expect(answer).toMatchObject({ id: cats.biscuit, name: 'Biscuit', gif_cute_url: null }),
  },
  {
    op: 'getCatById',
    who: 'alice',
    call: () => CatsService.getCatById({ catId: cats.cocoa }),
    method: 'GET',
    path: `/api/v1/cats/${cats.cocoa}`,
    check: (answer) => {
      expect(answer.gif_cute_url).toMatch(/\/cute\.gif\?v=\d+$/);
      expect(answer.image_cute_url).toMatch(/\/cute-image\.png/);
    },
  },
  {
    op: 'updateCat',
    who: 'alice',
    call: () => CatsService.updateCat({ catId: cats.pudding, requestBody: { name: 'Puddles' } }),
    method: 'PATCH',
    path: `/api/v1/cats/${cats.pudding}`,
    body: { name: 'Puddles' },
    check: () => expect(world().cats.get(cats.pudding)?.name).toBe('Puddles'),
  },
  {
    op: 'setMainCat',
    who: 'alice',
    call: () => CatsService.setMainCat({ catId: cats.cocoa }),
    method: 'PUT',
    path: `/api/v1/cats/${cats.cocoa}/main`,
    check: () => expect(world().mainCats.get(users.alice.id)).toBe(cats.cocoa),
  },
  {
    op: 'animateCat',
    who: 'alice',
    call: () => CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'cute', cute_style: 'shy' } }),
    method: 'POST',
    path: `/api/v1/cats/${cats.pudding}/animate`,
    body: { action: 'cute', cute_style: 'shy' },
    check: (answer) => {
      expect(answer.task).toMatchObject({ cat_id: cats.pudding, status: 'pending' });
      expect(user('alice').credits).toBe(400);
    },
  },
  {
    op: 'getCatPrompt',
    who: 'alice',
    call: () => CatsService.getCatPrompt({ catId: cats.biscuit }),
    method: 'GET',
    path: `/api/v1/cats/${cats.biscuit}/prompt`,
    check: (answer) => expect(answer).toMatchObject({ cat_id: cats.biscuit, prompt: expect.stringContaining('Biscuit') }),
  },
  // Credits
  {
    op: 'getMyCredits',
    who: 'alice',
    call: () => CreditsService.getMyCredits(),
    method: 'GET',
    path: '/api/v1/credits/me',
    check: (answer) => {
      expect(answer).toMatchObject({ credits: 500, image_cost: 10, gif_cost: 100, buy_once_price_cny: 3.9 });
      expect(answer.packages[0]).toEqual({ id: 'pack_small', label_zh: '小鱼干包', label_en: 'Snack pack', credits: 300, price_cny: 6 });
    },
  },
  {
    op: 'listMyLedger',
    who: 'alice',
    call: () => CreditsService.listMyLedger({ skip: 0, limit: 50 }),
    method: 'GET',
    path: '/api/v1/credits/ledger',
    search: '?skip=0&limit=50',
    check: (answer) => {
      expect(answer.count).toBe(2);
      expect(answer.data.map(({ amount, reason, balance_after }: any) => [amount, reason, balance_after])).toEqual([
        [300, 'recharge', 500],
        [200, 'signup_bonus', 200],
      ]);
      expect(Date.parse(answer.data[0].created_at)).not.toBeNaN();
    },
  },
  {
    op: 'fakeRecharge',
    who: 'alice',
    call: () => CreditsService.fakeRecharge({ requestBody: { package_id: 'pack_small' } }),
    method: 'POST',
    path: '/api/v1/credits/fake-recharge',
    body: { package_id: 'pack_small' },
    check: (answer) => {
      expect(answer.message).toBeUndefined();
      expect(user('alice').credits).toBe(800);
    },
  },
  {
    op: 'fakeBuyOnce',
    who: 'alice',
    call: () => CreditsService.fakeBuyOnce(),
    method: 'POST',
    path: '/api/v1/credits/fake-buy-once',
    check: () => expect(world().ledger.at(-1)).toMatchObject({ amount: 100, reason: 'buy_once', balance_after: 600 }),
  },
  // Tasks
  {
    op: 'listMyTasks',
    who: 'alice',
    setup: () => [newTask('alice', cats.pudding), newTask('alice', cats.biscuit)],
    call: () => TasksService.listMyTasks({ limit: 20 }),
    method: 'GET',
    path: '/api/v1/tasks/',
    search: '?limit=20',
    check: (answer, ids) => expect(answer.data.map((task: CatTask) => task.id)).toEqual([...(ids as string[])].reverse()),
  },
  {
    op: 'listMyTasks',
    who: 'alice',
    setup: () => [newTask('alice', cats.pudding), newTask('alice', cats.biscuit)],
    call: () => TasksService.listMyTasks({ catId: cats.pudding, limit: 20 }),
    method: 'GET',
    path: '/api/v1/tasks/',
    search: `?cat_id=${cats.pudding}&limit=20`,
    check: (answer, ids) => expect(answer).toMatchObject({ count: 1, data: [{ id: (ids as string[])[0], cat_id: cats.pudding }] }),
  },
  {
    op: 'getTask',
    who: 'alice',
    setup: () => newTask('alice', cats.pudding),
    call: (id) => TasksService.getTask({ taskId: id as string }),
    method: 'GET',
    path: (id) => `/api/v1/tasks/${id}`,
    check: (answer, id) => expect(answer).toMatchObject({ id, status: 'pending', cat_id: cats.pudding }),
  },
  // Login and password recovery
  {
    op: 'loginAccessToken',
    call: () => LoginService.loginAccessToken({ formData: { username: users.alice.email, password: users.alice.password } }),
    method: 'POST',
    path: '/api/v1/login/access-token',
    form: true,
    body: { username: users.alice.email, password: '***' },
    check: (answer) => expect(world().tokens.get(answer.access_token)?.user_id).toBe(users.alice.id),
  },
  {
    op: 'testToken',
    who: 'alice',
    call: () => LoginService.testToken(),
    method: 'POST',
    path: '/api/v1/login/test-token',
    check: (answer) => expect(answer.email).toBe(users.alice.email),
  },
  {
    op: 'recoverPassword',
    call: () => LoginService.recoverPassword({ email: users.alice.email }),
    method: 'POST',
    path: `/api/v1/password-recovery/${encodeURIComponent(users.alice.email)}`,
    check: () => expect(backend.passwordResets()).toMatchObject([{ email: users.alice.email, used: false }]),
  },
  {
    op: 'resetPassword',
    setup: () => {
      // the token the recovery e-mail would carry
      world().passwordResets.push({ token: 'reset-token', user_id: users.alice.id, email: users.alice.email, used: false });
    },
    call: () => LoginService.resetPassword({ requestBody: { new_password: 'brand-new-pass', token: 'reset-token' } }),
    method: 'POST',
    path: '/api/v1/reset-password/',
    body: { new_password: '***', token: 'reset-token' },
    check: () => expect(world().checkPassword(user('alice'), 'brand-new-pass')).toBe(true),
  },
  {
    op: 'recoverPasswordHtmlContent',
    who: 'admin',
    call: () => LoginService.recoverPasswordHtmlContent({ email: users.alice.email }),
    method: 'POST',
    path: `/api/v1/password-recovery-html-content/${encodeURIComponent(users.alice.email)}`,
    check: (answer) => {
      expect(typeof answer).toBe('string');
      expect(answer).toContain(`/reset-password?token=${backend.passwordResets()[0].token}`);
    },
  },
  // Users
  {
    op: 'readUsers',
    who: 'admin',
    call: () => UsersService.readUsers({ skip: 0, limit: 100 }),
    method: 'GET',
    path: '/api/v1/users/',
    search: '?skip=0&limit=100',
    check: (answer) => {
      expect(answer.count).toBe(5);
      expect(answer.data.find((entry: User) => entry.email === users.bob.email)).toMatchObject({ is_active: false });
    },
  },
  {
    op: 'createUser',
    who: 'admin',
    call: () =>
      UsersService.createUser({
        requestBody: { email: 'new@purrbox.test', full_name: 'New', password: 'new-password', confirm_password: 'new-password', is_superuser: false, is_active: true },
      }),
    method: 'POST',
    path: '/api/v1/users/',
    body: { email: 'new@purrbox.test', full_name: 'New', password: '***', confirm_password: '***', is_superuser: false, is_active: true },
    check: (answer) => expect(answer).toMatchObject({ email: 'new@purrbox.test', full_name: 'New', is_superuser: false }),
  },
  {
    op: 'readUserMe',
    who: 'alice',
    call: () => UsersService.readUserMe(),
    method: 'GET',
    path: '/api/v1/users/me',
    check: (answer) =>
      expect(answer).toEqual({
        id: users.alice.id,
        email: users.alice.email,
        full_name: 'Alice',
        is_superuser: false,
        is_active: true,
        avatar: `${backend.origin}/static/avatars/${users.alice.id}.png`,
        credits: 500,
      }),
  },
  {
    op: 'deleteUserMe',
    who: 'carol',
    call: () => UsersService.deleteUserMe(),
    method: 'DELETE',
    path: '/api/v1/users/me',
    check: () => expect(world().users.has(users.carol.id)).toBe(false),
  },
  {
    op: 'updateUserMe',
    who: 'alice',
    call: () => UsersService.updateUserMe({ requestBody: { full_name: 'Alice B' } }),
    method: 'PATCH',
    path: '/api/v1/users/me',
    body: { full_name: 'Alice B' },
    check: (answer) => expect(answer.full_name).toBe('Alice B'),
  },
  {
    op: 'updatePasswordMe',
    who: 'alice',
    call: () =>
      UsersService.updatePasswordMe({ requestBody: { current_password: users.alice.password, new_password: 'another-pass', confirm_password: 'another-pass' } }),
    method: 'PATCH',
    path: '/api/v1/users/me/password',
    body: { current_password: '***', new_password: '***', confirm_password: '***' },
    check: () => expect(world().checkPassword(user('alice'), 'another-pass')).toBe(true),
  },
  {
    op: 'updateUserSettings',
    who: 'alice',
    call: () => UsersService.updateUserSettings({ requestBody: { theme: 'dark' } }),
    method: 'PATCH',
    path: '/api/v1/users/me/settings',
    body: { theme: 'dark' },
    check: (answer) => expect(answer).toEqual({ theme: 'dark' }),
  },
  {
    op: 'registerUser',
    setup: () => backend.seed({ signupOpen: true }),
    call: () => UsersService.registerUser({ requestBody: { email: 'self@purrbox.test', password: 'self-password', full_name: null } }),
    method: 'POST',
    path: '/api/v1/users/signup',
    body: { email: 'self@purrbox.test', password: '***', full_name: null },
    check: (answer) => expect(answer).toMatchObject({ email: 'self@purrbox.test', credits: 200, is_superuser: false }),
  },
  {
    op: 'readUserById',
    who: 'admin',
    call: () => UsersService.readUserById({ userId: users.alice.id }),
    method: 'GET',
    path: `/api/v1/users/${users.alice.id}`,
    check: (answer) => expect(answer.email).toBe(users.alice.email),
  },
  {
    op: 'updateUser',
    who: 'admin',
    call: () => UsersService.updateUser({ userId: users.bob.id, requestBody: { is_active: true, full_name: 'Bobby' } }),
    method: 'PATCH',
    path: `/api/v1/users/${users.bob.id}`,
    body: { is_active: true, full_name: 'Bobby' },
    check: (answer) => expect(answer).toMatchObject({ is_active: true, full_name: 'Bobby' }),
  },
  {
    op: 'deleteUser',
    who: 'admin',
    call: () => UsersService.deleteUser({ userId: users.carol.id }),
    method: 'DELETE',
    path: `/api/v1/users/${users.carol.id}`,
    check: () => expect(world().findUserByEmail(users.carol.email)).toBeUndefined(),
  },
  // Support
  {
    op: 'applyForAccount',
    call: () => SupportService.applyForAccount({ requestBody: { email: 'visitor@example.com' } }),
    method: 'POST',
    path: '/api/v1/support/account-applications',
    body: { email: 'visitor@example.com' },
    check: () => expect(world().applications.map((entry) => entry.email)).toEqual(['visitor@example.com']),
  },
  {
    op: 'submitFeedback',
    who: 'alice',
    call: () => SupportService.submitFeedback({ requestBody: { content: '猫很可爱', contact_email: null } }),
    method: 'POST',
    path: '/api/v1/support/feedback',
    body: { content: '猫很可爱', contact_email: null },
    check: () => expect(world().feedback).toMatchObject([{ content: '猫很可爱', contact_email: null, user_id: users.alice.id }]),
  },
  {
    op: 'getAppVersion',
    setup: () => backend.seed({ release: { version: '0.7.0', download_url: 'https://purrbox.app/download' } }),
    call: () => SupportService.getAppVersion(),
    method: 'GET',
    path: '/api/v1/support/app-version',
    check: (answer) => expect(answer).toEqual({ version: '0.7.0', download_url: 'https://purrbox.app/download' }),
  },
];

describe('every operation', () => {
  it('the back end serves exactly the client methods, and each has a case here', () => {
    const services = [CatsService, CreditsService, TasksService, LoginService, UsersService, SupportService];
    const methods = services.flatMap((service) =>
      Object.getOwnPropertyNames(service).filter((name) => typeof (service as unknown as Record<string, unknown>)[name] === 'function'),
    );
    expect(methods).toHaveLength(37);
    expect(new Set(routes.map((route) => route.operation))).toEqual(new Set(methods));
    expect(new Set(operations.map((entry) => entry.op))).toEqual(new Set(methods));
  });

  it.each(operations.map((entry) => [`${entry.op} ${entry.search ?? ''}`.trim(), entry] as const))('%s', async (_name, entry) => {
    if (entry.who) login(entry.who);
    const setup = entry.setup?.();
    const answer = await entry.call(setup);
    const request = backend.requests().at(-1)!;
    const path = typeof entry.path === 'function' ? entry.path(setup) : entry.path;
    expect(request).toMatchObject({ operation: entry.op, method: entry.method, path, search: entry.search ?? '' });
    expect(request.headers.authorization).toBe(entry.who ? `Bearer ${token}` : undefined);
    // A cross-origin page request, as from the app's own origin.
    expect(request.headers.origin).toMatch(/^http:\/\/localhost(:\d+)?$/);
    const contentType = request.headers['content-type'];
    if (entry.form) expect(contentType).toMatch(/^multipart\/form-data; boundary=/);
    else if (entry.body !== undefined) expect(contentType).toMatch(/^application\/json/);
    else expect(contentType).toBeUndefined();
    if (entry.body !== undefined) expect(request.body).toEqual(entry.body);
    entry.check(answer, setup);
  });
});

interface ErrorCase {
  name: string;
  who?: Who;
  setup?: () => unknown;
  call: () => Promise<unknown>;
  status: number;
  message: string;
  detail?: unknown;
  /** The user's text (zh-CN). */
  text?: string;
}

const NOT_A_UUID = 'not-a-uuid';
const UNKNOWN_UUID = '99999999-0000-4000-8000-000000000000';

const errorCases: ErrorCase[] = [
  { name: 'purchaseMarketCat: already owned', who: 'alice', call: () => CatsService.purchaseMarketCat({ catId: cats.maple }), status: 409, message: 'Already in backpack', detail: { error: 'ALREADY_IN_BACKPACK' }, text: '背包里已有这只猫' },
  { name: 'purchaseMarketCat: bad id', who: 'alice', call: () => CatsService.purchaseMarketCat({ catId: NOT_A_UUID }), status: 422, message: 'Validation Error', text: '应为有效的 UUID' },
  { name: 'createCatFromTraits: no credits', who: 'carol', call: () => CatsService.createCatFromTraits({ requestBody: traits }), status: 402, message: 'Insufficient credits', detail: { error: 'INSUFFICIENT_CREDITS' }, text: '积分不足，请充值或单次购买后再试' },
  { name: 'createCatFromTraits: trait missing', who: 'alice', call: () => CatsService.createCatFromTraits({ requestBody: { ...traits, fur_color: ' ' } }), status: 422, message: 'Validation Error', detail: { error: 'FIELD_REQUIRED', params: { field: 'fur_color' } }, text: '请填写毛色' },
  { name: 'createCatFromUpload: no credits', who: 'carol', call: () => CatsService.createCatFromUpload({ formData: { image: new File([PNG], 'a.png', { type: 'image/png' }), art_style: 'anime' } }), status: 402, message: 'Insufficient credits', detail: { error: 'INSUFFICIENT_CREDITS' } },
  { name: 'createCatFromUpload: no art style', who: 'alice', call: () => CatsService.createCatFromUpload({ formData: { image: new File([PNG], 'a.png', { type: 'image/png' }), art_style: '' } }), status: 422, message: 'Validation Error', text: '请填写画面风格' },
  { name: 'createCatFromUpload: not a picture', who: 'alice', call: () => CatsService.createCatFromUpload({ formData: { image: new File(['hello'], 'a.png', { type: 'image/png' }), art_style: 'anime' } }), status: 400, message: 'Bad Request', text: '请上传 JPG / PNG / WebP 图片' },
  { name: 'getMyMainCat: none set', who: 'carol', call: () => CatsService.getMyMainCat(), status: 404, message: 'Not Found', text: '还没有设置主猫' },
  { name: 'getCatById: bad id', who: 'alice', call: () => CatsService.getCatById({ catId: NOT_A_UUID }), status: 422, message: 'Validation Error' },
  { name: 'getCatById: unknown cat', who: 'alice', call: () => CatsService.getCatById({ catId: UNKNOWN_UUID }), status: 404, message: 'Not Found', text: '找不到这只猫' },
  { name: 'updateCat: blank name', who: 'alice', call: () => CatsService.updateCat({ catId: cats.pudding, requestBody: { name: '  ' } }), status: 422, message: 'Validation Error', detail: { error: 'FIELD_REQUIRED', params: { field: 'name' } } },
  { name: 'setMainCat: bad id', who: 'alice', call: () => CatsService.setMainCat({ catId: NOT_A_UUID }), status: 422, message: 'Validation Error' },
  { name: 'setMainCat: no walk animation', who: 'alice', call: () => CatsService.setMainCat({ catId: cats.pudding }), status: 400, message: 'Bad Request', text: '请先生成走路动画再放到桌面' },
  { name: 'animateCat: no credits', who: 'carol', call: () => CatsService.animateCat({ catId: cats.pepper, requestBody: { action: 'walk' } }), status: 402, message: 'Insufficient credits', detail: { error: 'INSUFFICIENT_CREDITS' } },
  { name: 'animateCat: unknown style', who: 'alice', call: () => CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'cute', cute_style: 'grumpy' } }), status: 422, message: 'Validation Error' },
  {
    name: 'animateCat: already running',
    who: 'alice',
    setup: () => backend.seed({ tasks: [{ email: users.alice.email, cat_id: cats.pudding, kind: 'walk', status: 'running' }] }),
    call: () => CatsService.animateCat({ catId: cats.pudding, requestBody: { action: 'walk' } }),
    status: 409,
    message: 'Conflict',
    text: '这个动作正在生成中',
  },
  { name: 'animateCat: already there', who: 'alice', call: () => CatsService.animateCat({ catId: cats.biscuit, requestBody: { action: 'walk' } }), status: 400, message: 'Bad Request', text: '这个动作已经解锁了' },
  { name: 'getCatPrompt: bad id', who: 'alice', call: () => CatsService.getCatPrompt({ catId: NOT_A_UUID }), status: 422, message: 'Validation Error' },
  { name: 'listMyLedger: limit too large', who: 'alice', call: () => CreditsService.listMyLedger({ limit: 1000 }), status: 422, message: 'Validation Error', text: '应不大于 100' },
  { name: 'fakeRecharge: no package', who: 'alice', call: () => CreditsService.fakeRecharge({ requestBody: {} as never }), status: 422, message: 'Validation Error', text: '缺少必填字段' },
  { name: 'fakeRecharge: unknown package', who: 'alice', call: () => CreditsService.fakeRecharge({ requestBody: { package_id: 'nope' } }), status: 400, message: 'Bad Request', text: '未知的充值套餐' },
  { name: 'listMyTasks: bad cat id', who: 'alice', call: () => TasksService.listMyTasks({ catId: 'x' }), status: 422, message: 'Validation Error' },
  { name: 'getTask: bad id', who: 'alice', call: () => TasksService.getTask({ taskId: NOT_A_UUID }), status: 422, message: 'Validation Error' },
  { name: 'getTask: unknown task', who: 'alice', call: () => TasksService.getTask({ taskId: UNKNOWN_UUID }), status: 404, message: 'Not Found', text: '任务不存在' },
  { name: 'loginAccessToken: no password', call: () => LoginService.loginAccessToken({ formData: { username: users.alice.email, password: undefined as never } }), status: 422, message: 'Validation Error' },
  { name: 'loginAccessToken: wrong password', call: () => LoginService.loginAccessToken({ formData: { username: users.alice.email, password: 'nope-nope' } }), status: 400, message: 'Bad Request', text: '邮箱或密码错误' },
  { name: 'loginAccessToken: inactive', call: () => LoginService.loginAccessToken({ formData: { username: users.bob.email, password: users.bob.password } }), status: 400, message: 'Bad Request', text: '账号未激活' },
  { name: 'recoverPassword: not an e-mail', call: () => LoginService.recoverPassword({ email: 'nobody' }), status: 422, message: 'Validation Error' },
  { name: 'recoverPassword: slashes stay in the e-mail segment', who: 'alice', call: () => LoginService.recoverPassword({ email: '../../users/me' }), status: 422, message: 'Validation Error' },
  { name: 'recoverPassword: unknown', call: () => LoginService.recoverPassword({ email: 'nobody@purrbox.test' }), status: 404, message: 'Not Found', text: '用户不存在' },
  { name: 'resetPassword: too short', call: () => LoginService.resetPassword({ requestBody: { new_password: 'short', token: 'x' } }), status: 422, message: 'Validation Error' },
  { name: 'resetPassword: bad token', call: () => LoginService.resetPassword({ requestBody: { new_password: 'long-enough', token: 'x' } }), status: 400, message: 'Bad Request', text: '链接无效或已过期' },
  { name: 'recoverPasswordHtmlContent: not an e-mail', who: 'admin', call: () => LoginService.recoverPasswordHtmlContent({ email: 'nobody' }), status: 422, message: 'Validation Error' },
  { name: 'readUsers: bad limit', who: 'admin', call: () => UsersService.readUsers({ limit: 0 }), status: 422, message: 'Validation Error' },
  { name: 'readUsers: not a superuser', who: 'alice', call: () => UsersService.readUsers(), status: 403, message: 'Forbidden', text: '权限不足' },
  { name: 'createUser: bad e-mail', who: 'admin', call: () => UsersService.createUser({ requestBody: { email: 'x', password: 'long-enough' } }), status: 422, message: 'Validation Error' },
  { name: 'createUser: taken e-mail', who: 'admin', call: () => UsersService.createUser({ requestBody: { email: users.alice.email, password: 'long-enough' } }), status: 409, message: 'Conflict', text: '该邮箱已被注册' },
  { name: 'updateUserMe: bad e-mail', who: 'alice', call: () => UsersService.updateUserMe({ requestBody: { email: 'x' } }), status: 422, message: 'Validation Error' },
  { name: 'updatePasswordMe: too short', who: 'alice', call: () => UsersService.updatePasswordMe({ requestBody: { current_password: users.alice.password, new_password: 'short' } }), status: 422, message: 'Validation Error' },
  { name: 'updatePasswordMe: wrong current', who: 'alice', call: () => UsersService.updatePasswordMe({ requestBody: { current_password: 'wrong-one', new_password: 'long-enough' } }), status: 400, message: 'Bad Request', text: '当前密码不正确' },
  { name: 'updatePasswordMe: unchanged', who: 'alice', call: () => UsersService.updatePasswordMe({ requestBody: { current_password: users.alice.password, new_password: users.alice.password } }), status: 400, message: 'Bad Request', text: '新密码不能与当前密码相同' },
  { name: 'updateUserSettings: not a record', who: 'alice', call: () => UsersService.updateUserSettings({ requestBody: [1] as never }), status: 422, message: 'Validation Error' },
  { name: 'registerUser: sign-up closed', call: () => UsersService.registerUser({ requestBody: { email: 'self@purrbox.test', password: 'long-enough' } }), status: 403, message: 'Forbidden', text: '暂不开放自助注册，请申请账号' },
  { name: 'registerUser: bad e-mail', setup: () => backend.seed({ signupOpen: true }), call: () => UsersService.registerUser({ requestBody: { email: 'x', password: 'long-enough' } }), status: 422, message: 'Validation Error' },
  { name: 'readUserById: bad id', who: 'admin', call: () => UsersService.readUserById({ userId: NOT_A_UUID }), status: 422, message: 'Validation Error' },
  { name: 'updateUser: bad id', who: 'admin', call: () => UsersService.updateUser({ userId: NOT_A_UUID, requestBody: {} }), status: 422, message: 'Validation Error' },
  { name: 'updateUser: unknown user', who: 'admin', call: () => UsersService.updateUser({ userId: UNKNOWN_UUID, requestBody: {} }), status: 404, message: 'Not Found', text: '用户不存在' },
  { name: 'deleteUser: bad id', who: 'admin', call: () => UsersService.deleteUser({ userId: NOT_A_UUID }), status: 422, message: 'Validation Error' },
  { name: 'deleteUser: oneself', who: 'admin', call: () => UsersService.deleteUser({ userId: users.admin.id }), status: 403, message: 'Forbidden', text: '超级管理员不能删除自己' },
  { name: 'applyForAccount: bad e-mail', call: () => SupportService.applyForAccount({ requestBody: { email: 'x' } }), status: 422, message: 'Validation Error', text: '邮箱地址格式不正确' },
  { name: 'submitFeedback: empty', call: () => SupportService.submitFeedback({ requestBody: { content: ' ', contact_email: null } }), status: 422, message: 'Validation Error', text: '请填写content' },
  { name: 'getAppVersion: none published', call: () => SupportService.getAppVersion(), status: 404, message: 'No release published', detail: 'No release published' },
  { name: 'any operation: no token', call: () => UsersService.readUserMe(), status: 401, message: 'Unauthorized', detail: 'Not authenticated' },
  {
    name: 'any operation: revoked token',
    who: 'alice',
    setup: () => backend.revoke({ email: users.alice.email }),
    call: () => CreditsService.getMyCredits(),
    status: 403,
    message: 'Forbidden',
    text: '登录已失效，请重新登录',
  },
];

describe('error answers', () => {
  it.each(errorCases.map((entry) => [entry.name, entry] as const))('%s', async (_name, entry) => {
    if (entry.who) login(entry.who);
    entry.setup?.();
    const error = await entry.call().then(
      () => undefined,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    const apiError = error as ApiError;
    expect(apiError.status).toBe(entry.status);
    expect(apiError.message).toBe(entry.message);
    const detail = (apiError.body as { detail: unknown }).detail;
    if (typeof entry.detail === 'string') expect(detail).toBe(entry.detail);
    else if (entry.detail !== undefined) expect(detail).toMatchObject(entry.detail as object);
    if (entry.text !== undefined) expect(apiErrorMessage(apiError, 'zh-CN')).toBe(entry.text);
  });

  it('charges nothing when credits are short', async () => {
    login('carol');
    await CatsService.createCatFromTraits({ requestBody: traits }).catch(() => undefined);
    expect(user('carol').credits).toBe(0);
    expect([...world().cats.values()].filter((cat) => cat.owner_id === users.carol.id)).toHaveLength(1);
  });
});
