// The 37 operations under /api/v1, named like the client's service methods.
import type { IncomingHttpHeaders } from 'node:http';
import { randomBytes, randomUUID } from 'node:crypto';
import { BadForm, firstFile, firstText, parseMultipart, parseUrlEncoded, type FormFields } from './multipart';
import {
  ART_STYLES,
  CUTE_STYLES,
  EMAIL,
  TRAIT_FIELDS,
  codeError,
  isUuid,
  textError,
  validationError,
  type CatRec,
  type UserRec,
  type World,
} from './world';

export interface Ctx {
  world: World;
  method: string;
  path: string;
  params: Record<string, string>;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  body: Buffer;
}

export interface Answer {
  status: number;
  body?: unknown;
  contentType?: string;
}

export interface Route {
  operation: string;
  method: 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';
  template: string;
  handle: (ctx: Ctx) => Answer;
}

export const MAX_UPLOAD_BYTES = 8 * 1024 * 1024;
const UPLOAD_TYPES = new Set(['image/jpeg', 'image/png', 'image/webp']);
const DISALLOWED_WORDS = ['nude', 'naked', 'gore', 'violence', '裸', '暴力', '血腥', '色情'];

const ok = (body: unknown, status = 200): Answer => ({ status, body });

// Input helpers

function jsonBody(ctx: Ctx): Record<string, unknown> {
  if (ctx.body.length === 0) throw validationError(['body'], '缺少请求体', 'missing');
  let value: unknown;
  try {
    value = JSON.parse(ctx.body.toString('utf8'));
  } catch {
    throw validationError(['body', 0], 'JSON 解析失败', 'json_invalid');
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw validationError(['body'], '请求体应为 JSON 对象', 'dict_type');
  }
  return value as Record<string, unknown>;
}

function formBody(ctx: Ctx): FormFields {
  const type = String(ctx.headers['content-type'] ?? '');
  try {
    if (/^multipart\/form-data/i.test(type)) return parseMultipart(ctx.body, type);
    if (/^application\/x-www-form-urlencoded/i.test(type)) return parseUrlEncoded(ctx.body);
  } catch (error) {
    if (error instanceof BadForm) throw validationError(['body'], error.message, 'form_invalid');
    throw error;
  }
  throw validationError(['body'], '请求体应为表单', 'form_type');
}

function requiredText(record: Record<string, unknown>, field: string, where = 'body'): string {
  const value = Object.hasOwn(record, field) ? record[field] : undefined;
  if (value === undefined || value === null) throw validationError([where, field], '缺少必填字段', 'missing');
  if (typeof value !== 'string') throw validationError([where, field], '应为文本', 'string_type');
  return value;
}

function optionalText(record: Record<string, unknown>, field: string): string | null | undefined {
  if (!Object.hasOwn(record, field)) return undefined;
  const value = record[field];
  if (value === null) return null;
  if (typeof value !== 'string') throw validationError(['body', field], '应为文本', 'string_type');
  return value;
}

function optionalBool(record: Record<string, unknown>, field: string): boolean | undefined {
  if (!Object.hasOwn(record, field) || record[field] === null) return undefined;
  if (typeof record[field] !== 'boolean') throw validationError(['body', field], '应为 true 或 false', 'bool_type');
  return record[field] as boolean;
}

function emailField(value: string, field = 'email'): string {
  const email = value.trim();
  if (!EMAIL.test(email)) throw validationError(['body', field], '邮箱地址格式不正确', 'value_error');
  return email;
}

function passwordField(value: string, field: string): string {
  if (value.length < 8) throw validationError(['body', field], '密码至少需要 8 个字符', 'string_too_short');
  if (value.length > 128) throw validationError(['body', field], '密码最多 128 个字符', 'string_too_long');
  return value;
}

function uuidParam(ctx: Ctx, name: string): string {
  const value = ctx.params[name];
  if (!isUuid(value)) throw validationError(['path', name], '应为有效的 UUID', 'uuid_parsing');
  return value.toLowerCase();
}

function intQuery(ctx: Ctx, name: string, fallback: number, min: number, max: number): number {
  const raw = ctx.query.get(name);
  if (raw === null) return fallback;
  if (!/^-?\d+$/.test(raw)) throw validationError(['query', name], '应为整数', 'int_parsing');
  const value = Number(raw);
  if (value < min) throw validationError(['query', name], `应不小于 ${min}`, 'greater_than_equal');
  if (value > max) throw validationError(['query', name], `应不大于 ${max}`, 'less_than_equal');
  return value;
}

function page<T>(ctx: Ctx, items: T[], maxLimit = 100, defaultLimit = 100): { data: T[]; count: number } {
  const skip = intQuery(ctx, 'skip', 0, 0, Number.MAX_SAFE_INTEGER);
  const limit = intQuery(ctx, 'limit', defaultLimit, 1, maxLimit);
  return { data: items.slice(skip, skip + limit), count: items.length };
}

function byName(ctx: Ctx, cats: CatRec[]): CatRec[] {
  const name = ctx.query.get('name')?.trim().toLowerCase();
  return name ? cats.filter((cat) => cat.name.toLowerCase().includes(name)) : cats;
}

function checkContent(...texts: Array<string | null | undefined>): void {
  for (const text of texts) {
    const lower = (text ?? '').toLowerCase();
    if (DISALLOWED_WORDS.some((word) => lower.includes(word))) throw codeError(400, 'CONTENT_DISALLOWED');
  }
}

function artStyle(value: string | undefined): string {
  const style = (value ?? '').trim();
  if (style === '') throw codeError(422, 'FIELD_REQUIRED', { field: 'art_style' });
  if (!(ART_STYLES as readonly string[]).includes(style)) throw codeError(422, 'UNKNOWN_ART_STYLE', { art_style: style });
  return style;
}

function sniffImage(data: Buffer): string | undefined {
  if (data.length >= 3 && data[0] === 0xff && data[1] === 0xd8 && data[2] === 0xff) return 'image/jpeg';
  if (data.length >= 8 && data.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png';
  if (data.length >= 12 && data.toString('latin1', 0, 4) === 'RIFF' && data.toString('latin1', 8, 12) === 'WEBP') return 'image/webp';
  return undefined;
}

// Authorisation

function bearer(ctx: Ctx): string | undefined {
  const header = ctx.headers.authorization;
  if (!header) return undefined;
  const match = /^Bearer\s+(\S+)$/i.exec(header);
  return match ? match[1] : '';
}

function currentUser(ctx: Ctx): UserRec {
  const token = bearer(ctx);
  if (token === undefined) throw textError(401, 'Not authenticated');
  const entry = token ? ctx.world.tokens.get(token) : undefined;
  if (!entry || entry.revoked) throw codeError(403, 'CREDENTIALS_INVALID');
  const user = ctx.world.users.get(entry.user_id);
  if (!user) throw codeError(404, 'USER_NOT_FOUND');
  if (!user.is_active) throw codeError(400, 'INACTIVE_USER');
  return user;
}

/** The caller when a valid token came along; guests (and stale tokens) get undefined. */
function optionalUser(ctx: Ctx): UserRec | undefined {
  try {
    return bearer(ctx) === undefined ? undefined : currentUser(ctx);
  } catch {
    return undefined;
  }
}

function superuser(ctx: Ctx): UserRec {
  const user = currentUser(ctx);
  if (!user.is_superuser) throw codeError(403, 'INSUFFICIENT_PRIVILEGES');
  return user;
}

/** A cat in the caller's backpack; others are unknown or not theirs. */
function backpackCat(ctx: Ctx, user: UserRec, catId: string): CatRec {
  const cat = ctx.world.visibleCat(user, catId);
  if (!cat) throw codeError(404, 'CAT_NOT_FOUND');
  if (!ctx.world.inBackpack(user.id, cat.id)) throw codeError(403, 'NOT_YOUR_CAT');
  return cat;
}

function userParam(ctx: Ctx): UserRec {
  const user = ctx.world.users.get(uuidParam(ctx, 'user_id'));
  if (!user) throw codeError(404, 'USER_NOT_FOUND');
  return user;
}

function emailTaken(world: World, email: string, except?: UserRec): void {
  const other = world.findUserByEmail(email);
  if (other && other !== except) throw codeError(409, 'EMAIL_ALREADY_EXISTS');
}

function newUserFrom(ctx: Ctx, body: Record<string, unknown>, admin: boolean): UserRec {
  const email = emailField(requiredText(body, 'email'));
  const password = passwordField(requiredText(body, 'password'), 'password');
  const confirm = optionalText(body, 'confirm_password');
  if (typeof confirm === 'string' && confirm !== password) {
    throw validationError(['body', 'confirm_password'], '两次输入的密码不一致', 'value_error');
  }
  emailTaken(ctx.world, email);
  return ctx.world.addUser({
    email,
    password,
    full_name: optionalText(body, 'full_name') ?? null,
    is_superuser: admin ? (optionalBool(body, 'is_superuser') ?? false) : false,
    is_active: admin ? (optionalBool(body, 'is_active') ?? true) : true,
  });
}

// Cats

function newCatTask(ctx: Ctx, user: UserRec, name: string | null | undefined, prompt: string): Answer {
  const { world } = ctx;
  world.charge(user, world.prices.image_cost, 'cat_image');
  const cat = world.addCat({ name: name?.trim() || '小猫', owner_id: user.id, image: false, prompt });
  const task = world.addTask(user, { cat_id: cat.id, kind: 'image', cost: world.prices.image_cost, charge_reason: 'cat_image' });
  return ok({ task: world.publicTask(task), cat: world.publicCat(cat) });
}

const catsRoutes: Route[] = [
  {
    operation: 'listDefaultCats',
    method: 'GET',
    template: '/api/v1/cats/defaults',
    handle: (ctx) => {
      const cats = ctx.world.publicCats().map((cat) => ctx.world.publicCat(cat));
      return ok({ data: cats, count: cats.length });
    },
  },
  {
    operation: 'listMyCats',
    method: 'GET',
    template: '/api/v1/cats/',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const list = page(ctx, byName(ctx, ctx.world.backpackCats(user.id)));
      return ok({ data: list.data.map((cat) => ctx.world.publicCat(cat, user)), count: list.count });
    },
  },
  {
    operation: 'listMarketCats',
    method: 'GET',
    template: '/api/v1/cats/market',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const list = page(ctx, byName(ctx, ctx.world.marketCats()));
      return ok({ data: list.data.map((cat) => ctx.world.publicCat(cat, user, true)), count: list.count });
    },
  },
  {
    operation: 'purchaseMarketCat',
    method: 'POST',
    template: '/api/v1/cats/market/{cat_id}/purchase',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const cat = ctx.world.cats.get(uuidParam(ctx, 'cat_id'));
      if (!cat || !cat.in_market || cat.is_public) throw codeError(404, 'CAT_NOT_FOUND');
      if (ctx.world.inBackpack(user.id, cat.id)) throw codeError(409, 'ALREADY_IN_BACKPACK');
      ctx.world.putInBackpack(user.id, cat.id);
      return ok({ message: 'Added to backpack' });
    },
  },
  {
    operation: 'createCatFromTraits',
    method: 'POST',
    template: '/api/v1/cats/from-traits',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const body = jsonBody(ctx);
      const traits: Record<string, string> = {};
      for (const field of TRAIT_FIELDS) {
        const value = Object.hasOwn(body, field) ? body[field] : undefined;
        if (typeof value !== 'string' || value.trim() === '') throw codeError(422, 'FIELD_REQUIRED', { field });
        traits[field] = value.trim();
      }
      artStyle(traits.art_style);
      const name = optionalText(body, 'name');
      const note = optionalText(body, 'user_note');
      checkContent(name, note, ...Object.values(traits));
      const prompt = `${traits.breed} cat, ${traits.art_style} style, ${traits.face} face, ${traits.body} body, ${traits.fur_color} ${traits.fur_length} ${traits.fur_texture} fur${note ? `, ${note}` : ''}`;
      return newCatTask(ctx, user, name, prompt);
    },
  },
  {
    operation: 'createCatFromUpload',
    method: 'POST',
    template: '/api/v1/cats/from-upload',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const form = formBody(ctx);
      const image = firstFile(form, 'image');
      if (!image) throw codeError(422, 'FIELD_REQUIRED', { field: 'image' });
      if (image.data.length > MAX_UPLOAD_BYTES) throw codeError(413, 'UPLOAD_TOO_LARGE', { max_mb: 8 });
      const sniffed = sniffImage(image.data);
      if (!sniffed || !UPLOAD_TYPES.has(sniffed)) throw codeError(400, 'INVALID_UPLOAD');
      const style = artStyle(firstText(form, 'art_style'));
      const name = firstText(form, 'name');
      const background = firstText(form, 'background');
      checkContent(name, background);
      const prompt = `the cat of the uploaded photo, ${style} style${background ? `, background: ${background}` : ''}`;
      return newCatTask(ctx, user, name, prompt);
    },
  },
  {
    operation: 'getMyMainCat',
    method: 'GET',
    template: '/api/v1/cats/main',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const id = ctx.world.mainCats.get(user.id);
      const cat = id ? ctx.world.visibleCat(user, id) : undefined;
      if (!cat) throw codeError(404, 'NO_MAIN_CAT');
      return ok(ctx.world.publicCat(cat, user));
    },
  },
  {
    operation: 'getCatById',
    method: 'GET',
    template: '/api/v1/cats/{cat_id}',
    handle: (ctx) => {
      const user = optionalUser(ctx);
      const cat = ctx.world.visibleCat(user, uuidParam(ctx, 'cat_id'));
      if (!cat) throw codeError(404, 'CAT_NOT_FOUND');
      return ok(ctx.world.publicCat(cat, user));
    },
  },
  {
    operation: 'updateCat',
    method: 'PATCH',
    template: '/api/v1/cats/{cat_id}',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const cat = backpackCat(ctx, user, uuidParam(ctx, 'cat_id'));
      if (cat.owner_id !== user.id) throw codeError(403, 'NOT_YOUR_CAT');
      const body = jsonBody(ctx);
      const name = optionalText(body, 'name');
      if (!name || name.trim() === '') throw codeError(422, 'FIELD_REQUIRED', { field: 'name' });
      if (name.trim().length > 40) throw validationError(['body', 'name'], '名字最多 40 个字符', 'string_too_long');
      checkContent(name);
      cat.name = name.trim();
      return ok(ctx.world.publicCat(cat, user));
    },
  },
  {
    operation: 'setMainCat',
    method: 'PUT',
    template: '/api/v1/cats/{cat_id}/main',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const cat = backpackCat(ctx, user, uuidParam(ctx, 'cat_id'));
      if (!cat.walk) throw codeError(400, 'CAT_WALK_GIF_REQUIRED');
      ctx.world.mainCats.set(user.id, cat.id);
      return ok(ctx.world.publicCat(cat, user));
    },
  },
  {
    operation: 'animateCat',
    method: 'POST',
    template: '/api/v1/cats/{cat_id}/animate',
    handle: (ctx) => {
      const { world } = ctx;
      const user = currentUser(ctx);
      const catId = uuidParam(ctx, 'cat_id');
      const body = jsonBody(ctx);
      const action = requiredText(body, 'action');
      if (action !== 'walk' && action !== 'cute') throw codeError(400, 'UNKNOWN_ANIMATE_ACTION', { action });
      let style: string | null = null;
      if (action === 'cute') {
        style = optionalText(body, 'cute_style') ?? 'cute';
        if (!(CUTE_STYLES as readonly string[]).includes(style)) {
          throw validationError(['body', 'cute_style'], `应为 ${CUTE_STYLES.map((s) => `'${s}'`).join('、')} 之一`, 'enum');
        }
      }
      const cat = backpackCat(ctx, user, catId);
      if (!cat.image) throw codeError(400, 'CAT_IMAGE_NOT_READY');
      if ((action === 'walk' && cat.walk) || (action === 'cute' && cat.cute)) throw codeError(400, 'ANIMATION_ALREADY_READY', { action });
      const running = world.tasks.some((task) => task.cat_id === cat.id && task.kind === action && world.unfinished(task));
      if (running) throw codeError(409, 'ANIMATION_IN_PROGRESS', { action });
      world.charge(user, world.prices.gif_cost, 'cat_animate');
      const task = world.addTask(user, { cat_id: cat.id, kind: action, cute_style: style, cost: world.prices.gif_cost, charge_reason: 'cat_animate' });
      return ok({ task: world.publicTask(task) });
    },
  },
  {
    operation: 'getCatPrompt',
    method: 'GET',
    template: '/api/v1/cats/{cat_id}/prompt',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const cat = ctx.world.visibleCat(user, uuidParam(ctx, 'cat_id'));
      if (!cat) throw codeError(404, 'CAT_NOT_FOUND');
      return ok({ cat_id: cat.id, prompt: cat.prompt });
    },
  },
];

const creditsRoutes: Route[] = [
  {
    operation: 'getMyCredits',
    method: 'GET',
    template: '/api/v1/credits/me',
    handle: (ctx) => ok(ctx.world.creditsSummary(currentUser(ctx))),
  },
  {
    operation: 'listMyLedger',
    method: 'GET',
    template: '/api/v1/credits/ledger',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const entries = ctx.world.ledger.filter((entry) => entry.user_id === user.id).sort((a, b) => b.seq - a.seq);
      const list = page(ctx, entries, 100, 50);
      return ok({
        data: list.data.map(({ id, amount, reason, created_at, balance_after }) => ({ id, amount, reason, created_at, balance_after })),
        count: list.count,
      });
    },
  },
  {
    operation: 'fakeRecharge',
    method: 'POST',
    template: '/api/v1/credits/fake-recharge',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const packageId = requiredText(jsonBody(ctx), 'package_id');
      const pack = ctx.world.packages.find((entry) => entry.id === packageId);
      if (!pack) throw codeError(400, 'UNKNOWN_PACKAGE', { package_id: packageId });
      ctx.world.book(user, pack.credits, 'recharge');
      return ok({ credits: user.credits });
    },
  },
  {
    operation: 'fakeBuyOnce',
    method: 'POST',
    template: '/api/v1/credits/fake-buy-once',
    handle: (ctx) => {
      const user = currentUser(ctx);
      ctx.world.book(user, ctx.world.prices.gif_cost, 'buy_once');
      return ok({ credits: user.credits });
    },
  },
];

const tasksRoutes: Route[] = [
  {
    operation: 'listMyTasks',
    method: 'GET',
    template: '/api/v1/tasks/',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const catId = ctx.query.get('cat_id');
      if (catId !== null && !isUuid(catId)) throw validationError(['query', 'cat_id'], '应为有效的 UUID', 'uuid_parsing');
      let tasks = ctx.world.userTasks(user.id);
      if (catId !== null) tasks = tasks.filter((task) => task.cat_id === catId.toLowerCase());
      const list = page(ctx, tasks, 100, 20);
      return ok({ data: list.data.map((task) => ctx.world.publicTask(task)), count: list.count });
    },
  },
  {
    operation: 'getTask',
    method: 'GET',
    template: '/api/v1/tasks/{task_id}',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const id = uuidParam(ctx, 'task_id');
      const task = ctx.world.tasks.find((entry) => entry.id === id && entry.user_id === user.id);
      if (!task) throw codeError(404, 'TASK_NOT_FOUND');
      return ok(ctx.world.publicTask(task));
    },
  },
];

function resetLink(world: World, email: string): string {
  if (!EMAIL.test(email)) throw validationError(['path', 'email'], '邮箱地址格式不正确', 'value_error');
  const user = world.findUserByEmail(email);
  if (!user) throw codeError(404, 'USERNAME_NOT_FOUND');
  const token = randomBytes(18).toString('base64url');
  world.passwordResets.push({ token, user_id: user.id, email: user.email, used: false });
  return token;
}

const escapeHtml = (text: string): string =>
  text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c] as string);

const loginRoutes: Route[] = [
  {
    operation: 'loginAccessToken',
    method: 'POST',
    template: '/api/v1/login/access-token',
    handle: (ctx) => {
      const form = formBody(ctx);
      const username = firstText(form, 'username');
      const password = firstText(form, 'password');
      if (username === undefined) throw validationError(['body', 'username'], '缺少必填字段', 'missing');
      if (password === undefined) throw validationError(['body', 'password'], '缺少必填字段', 'missing');
      const user = ctx.world.findUserByEmail(username);
      if (!user || !ctx.world.checkPassword(user, password)) throw codeError(400, 'INCORRECT_EMAIL_OR_PASSWORD');
      if (!user.is_active) throw codeError(400, 'INACTIVE_USER');
      return ok({ access_token: ctx.world.issueToken(user), token_type: 'bearer' });
    },
  },
  {
    operation: 'testToken',
    method: 'POST',
    template: '/api/v1/login/test-token',
    handle: (ctx) => ok(ctx.world.publicUser(currentUser(ctx))),
  },
  {
    operation: 'recoverPassword',
    method: 'POST',
    template: '/api/v1/password-recovery/{email}',
    handle: (ctx) => {
      resetLink(ctx.world, ctx.params.email);
      return ok({ message: 'Password recovery email sent' });
    },
  },
  {
    operation: 'resetPassword',
    method: 'POST',
    template: '/api/v1/reset-password/',
    handle: (ctx) => {
      const body = jsonBody(ctx);
      const token = requiredText(body, 'token');
      const password = passwordField(requiredText(body, 'new_password'), 'new_password');
      const reset = ctx.world.passwordResets.find((entry) => entry.token === token && !entry.used);
      const user = reset ? ctx.world.users.get(reset.user_id) : undefined;
      if (!reset || !user) throw codeError(400, 'INVALID_TOKEN');
      if (!user.is_active) throw codeError(400, 'INACTIVE_USER');
      ctx.world.setPassword(user, password);
      reset.used = true;
      return ok({ message: 'Password updated successfully' });
    },
  },
  {
    operation: 'recoverPasswordHtmlContent',
    method: 'POST',
    template: '/api/v1/password-recovery-html-content/{email}',
    handle: (ctx) => {
      superuser(ctx);
      const token = resetLink(ctx.world, ctx.params.email);
      const link = `${ctx.world.origin}/reset-password?token=${encodeURIComponent(token)}`;
      return {
        status: 200,
        contentType: 'text/html; charset=utf-8',
        body: `<p>Reset the password of ${escapeHtml(ctx.params.email)}: <a href="${escapeHtml(link)}">${escapeHtml(link)}</a></p>`,
      };
    },
  },
];

const usersRoutes: Route[] = [
  {
    operation: 'readUsers',
    method: 'GET',
    template: '/api/v1/users/',
    handle: (ctx) => {
      superuser(ctx);
      const list = page(ctx, [...ctx.world.users.values()]);
      return ok({ data: list.data.map((user) => ctx.world.publicUser(user)), count: list.count });
    },
  },
  {
    operation: 'createUser',
    method: 'POST',
    template: '/api/v1/users/',
    handle: (ctx) => {
      superuser(ctx);
      return ok(ctx.world.publicUser(newUserFrom(ctx, jsonBody(ctx), true)));
    },
  },
  {
    operation: 'readUserMe',
    method: 'GET',
    template: '/api/v1/users/me',
    handle: (ctx) => ok(ctx.world.publicUser(currentUser(ctx))),
  },
  {
    operation: 'deleteUserMe',
    method: 'DELETE',
    template: '/api/v1/users/me',
    handle: (ctx) => {
      const user = currentUser(ctx);
      if (user.is_superuser) throw codeError(403, 'SUPERUSER_CANNOT_DELETE_SELF');
      ctx.world.deleteUser(user);
      return ok({ message: 'User deleted successfully' });
    },
  },
  {
    operation: 'updateUserMe',
    method: 'PATCH',
    template: '/api/v1/users/me',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const body = jsonBody(ctx);
      const fullName = optionalText(body, 'full_name');
      const email = optionalText(body, 'email');
      if (typeof email === 'string') {
        const clean = emailField(email);
        emailTaken(ctx.world, clean, user);
        ctx.world.setEmail(user, clean);
      }
      if (fullName !== undefined) {
        if (fullName !== null && fullName.length > 255) throw validationError(['body', 'full_name'], '姓名最多 255 个字符', 'string_too_long');
        user.full_name = fullName;
      }
      return ok(ctx.world.publicUser(user));
    },
  },
  {
    operation: 'updatePasswordMe',
    method: 'PATCH',
    template: '/api/v1/users/me/password',
    handle: (ctx) => {
      const user = currentUser(ctx);
      const body = jsonBody(ctx);
      const current = requiredText(body, 'current_password');
      const next = passwordField(requiredText(body, 'new_password'), 'new_password');
      const confirm = optionalText(body, 'confirm_password');
      if (typeof confirm === 'string' && confirm !== next) {
        throw validationError(['body', 'confirm_password'], '两次输入的密码不一致', 'value_error');
      }
      if (!ctx.world.checkPassword(user, current)) throw codeError(400, 'INCORRECT_PASSWORD');
      if (current === next) throw codeError(400, 'PASSWORD_SAME_AS_CURRENT');
      ctx.world.setPassword(user, next);
      return ok({ message: 'Password updated successfully' });
    },
  },
  {
    operation: 'updateUserSettings',
    method: 'PATCH',
    template: '/api/v1/users/me/settings',
    handle: (ctx) => {
      const user = currentUser(ctx);
      user.settings = { ...user.settings, ...jsonBody(ctx) };
      return ok({ ...user.settings });
    },
  },
  {
    operation: 'registerUser',
    method: 'POST',
    template: '/api/v1/users/signup',
    handle: (ctx) => {
      if (!ctx.world.signupOpen) throw codeError(403, 'SIGNUP_DISABLED');
      return ok(ctx.world.publicUser(newUserFrom(ctx, jsonBody(ctx), false)));
    },
  },
  {
    operation: 'readUserById',
    method: 'GET',
    template: '/api/v1/users/{user_id}',
    handle: (ctx) => {
      const caller = currentUser(ctx);
      const id = uuidParam(ctx, 'user_id');
      if (id === caller.id) return ok(ctx.world.publicUser(caller));
      if (!caller.is_superuser) throw codeError(403, 'INSUFFICIENT_PRIVILEGES');
      return ok(ctx.world.publicUser(userParam(ctx)));
    },
  },
  {
    operation: 'updateUser',
    method: 'PATCH',
    template: '/api/v1/users/{user_id}',
    handle: (ctx) => {
      superuser(ctx);
      const user = userParam(ctx);
      const body = jsonBody(ctx);
      const email = optionalText(body, 'email');
      const fullName = optionalText(body, 'full_name');
      const password = optionalText(body, 'password');
      const isSuperuser = optionalBool(body, 'is_superuser');
      const isActive = optionalBool(body, 'is_active');
      if (typeof email === 'string') {
        const clean = emailField(email);
        emailTaken(ctx.world, clean, user);
        ctx.world.setEmail(user, clean);
      }
      if (fullName !== undefined) user.full_name = fullName;
      if (typeof password === 'string') ctx.world.setPassword(user, passwordField(password, 'password'));
      if (isSuperuser !== undefined) user.is_superuser = isSuperuser;
      if (isActive !== undefined) user.is_active = isActive;
      return ok(ctx.world.publicUser(user));
    },
  },
  {
    operation: 'deleteUser',
    method: 'DELETE',
    template: '/api/v1/users/{user_id}',
    handle: (ctx) => {
      const caller = superuser(ctx);
      const user = userParam(ctx);
      if (user.id === caller.id) throw codeError(403, 'SUPERUSER_CANNOT_DELETE_SELF');
      ctx.world.deleteUser(user);
      return ok({ message: 'User deleted successfully' });
    },
  },
];

const supportRoutes: Route[] = [
  {
    operation: 'applyForAccount',
    method: 'POST',
    template: '/api/v1/support/account-applications',
    handle: (ctx) => {
      const email = emailField(requiredText(jsonBody(ctx), 'email'));
      if (ctx.world.findUserByEmail(email)) throw codeError(409, 'EMAIL_ALREADY_EXISTS');
      ctx.world.applications.push({ id: randomUUID(), email: email.toLowerCase(), created_at: ctx.world.now() });
      return ok({ message: 'Application received' });
    },
  },
  {
    operation: 'submitFeedback',
    method: 'POST',
    template: '/api/v1/support/feedback',
    handle: (ctx) => {
      const user = optionalUser(ctx);
      const body = jsonBody(ctx);
      const content = optionalText(body, 'content');
      if (!content || content.trim() === '') throw codeError(422, 'FIELD_REQUIRED', { field: 'content' });
      if (content.length > 5000) throw validationError(['body', 'content'], '反馈内容最多 5000 个字符', 'string_too_long');
      const contact = optionalText(body, 'contact_email');
      const contactEmail = contact ? emailField(contact, 'contact_email') : null;
      ctx.world.feedback.push({ id: randomUUID(), user_id: user?.id ?? null, content, contact_email: contactEmail, created_at: ctx.world.now() });
      return ok({ message: 'Feedback received' });
    },
  },
  {
    operation: 'getAppVersion',
    method: 'GET',
    template: '/api/v1/support/app-version',
    handle: (ctx) => {
      if (!ctx.world.release) throw textError(404, 'No release published');
      return ok({ ...ctx.world.release });
    },
  },
];

export const routes: readonly Route[] = [
  ...catsRoutes,
  ...creditsRoutes,
  ...tasksRoutes,
  ...loginRoutes,
  ...usersRoutes,
  ...supportRoutes,
];

interface Compiled {
  route: Route;
  pattern: RegExp;
  names: string[];
  literal: boolean;
}

const compiled: Compiled[] = routes.map((route) => {
  const names: string[] = [];
  const source = route.template
    .split(/(\{[^}]+\})/)
    .map((part) => {
      const match = /^\{([^}]+)\}$/.exec(part);
      if (!match) return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      names.push(match[1]);
      return '([^/]+)';
    })
    .join('');
  return { route, pattern: new RegExp(`^${source}$`), names, literal: names.length === 0 };
});
// Literal paths ("/cats/market", "/users/me") win over placeholders ("/cats/{cat_id}").
compiled.sort((a, b) => Number(b.literal) - Number(a.literal));

export type Match =
  | { kind: 'route'; route: Route; params: Record<string, string> }
  | { kind: 'method-not-allowed' }
  | { kind: 'not-found' };

export function matchRoute(method: string, path: string): Match {
  let pathMatched = false;
  for (const entry of compiled) {
    const found = entry.pattern.exec(path);
    if (!found) continue;
    pathMatched = true;
    if (entry.route.method !== method) continue;
    const params: Record<string, string> = {};
    try {
      entry.names.forEach((name, i) => (params[name] = decodeURIComponent(found[i + 1])));
    } catch {
      continue;
    }
    return { kind: 'route', route: entry.route, params };
  }
  return pathMatched ? { kind: 'method-not-allowed' } : { kind: 'not-found' };
}
