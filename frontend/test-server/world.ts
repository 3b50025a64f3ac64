// The fake back end's state: accounts, tokens, cats, credits, tasks and support requests.
import { hash, randomBytes, randomUUID, timingSafeEqual } from 'node:crypto';

export const BUILT_IN_CAT_IDS = ['00000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-000000000002'] as const;

export const CUTE_STYLES = ['cute', 'cool', 'shy', 'lazy', 'playful'] as const;
export const ART_STYLES = ['anime', 'scifi', 'realistic', 'watercolor', 'ink'] as const;
export const TRAIT_FIELDS = ['breed', 'art_style', 'face', 'body', 'fur_color', 'fur_length', 'fur_texture'] as const;

export interface UserRec {
  id: string;
  email: string;
  full_name: string | null;
  salt: string;
  passwordHash: string;
  is_superuser: boolean;
  is_active: boolean;
  credits: number;
  settings: Record<string, unknown>;
  created_at: string;
}

export interface CatRec {
  id: string;
  name: string;
  owner_id: string | null;
  is_public: boolean;
  in_market: boolean;
  image: boolean;
  walk: boolean;
  cute: boolean;
  sleep: boolean;
  cute_style: string | null;
  prompt: string;
  /** How its pictures look (a look of images.ts); chosen by the id when absent. */
  look?: string;
  /** Where its pictures are served, when not here (a test's own picture server). */
  pictureOrigin?: string;
  /** Bumped when a picture changes, so URLs change too. */
  version: number;
  created_at: string;
}

export type TaskKind = 'image' | 'walk' | 'cute';
export type TaskStatus = 'pending' | 'running' | 'success' | 'failed';

// What the server's tasks say as they move on; the cards show these texts as they come.
export const TASK_TEXTS = {
  queued: '排队中',
  running: { image: '正在生成形象', walk: '正在生成走路动画', cute: '正在生成撒娇动画' } satisfies Record<TaskKind, string>,
  failed: '生成失败',
  failedError: '生成失败，请稍后重试',
  done: '生成完成',
} as const;

export interface TaskRec {
  id: string;
  user_id: string;
  cat_id: string | null;
  kind: TaskKind;
  cute_style: string | null;
  status: TaskStatus;
  progress: number;
  message: string | null;
  error: string | null;
  cost: number;
  charge_reason: string;
  created_at: string;
  seq: number;
}

export interface LedgerRec {
  id: string;
  user_id: string;
  amount: number;
  reason: string;
  created_at: string;
  balance_after: number;
  seq: number;
}

export interface Prices {
  image_cost: number;
  gif_cost: number;
  generate_cost: number;
  buy_once_price_cny: number;
  signup_bonus: number;
}

export interface PackageRec {
  id: string;
  label_zh: string;
  label_en: string;
  credits: number;
  price_cny: number;
}

export interface Release {
  version: string;
  download_url: string;
}

export interface Feedback {
  id: string;
  user_id: string | null;
  content: string;
  contact_email: string | null;
  created_at: string;
}

export interface AccountApplication {
  id: string;
  email: string;
  created_at: string;
}

export interface PasswordReset {
  token: string;
  user_id: string;
  email: string;
  used: boolean;
}

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(`HTTP ${status}`);
  }
}

export const codeError = (status: number, error: string, params?: Record<string, unknown>): HttpError =>
  new HttpError(status, { detail: params ? { error, params } : { error } });

export const textError = (status: number, text: string): HttpError => new HttpError(status, { detail: text });

export const validationError = (loc: Array<string | number>, msg: string, type = 'value_error'): HttpError =>
  new HttpError(422, { detail: [{ loc, msg, type }] });

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
export const isUuid = (text: string): boolean => UUID.test(text);

export const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

// From randomUUID, which draws its randomness in batches: thousands of seeded users stay quick.
const newSalt = (): string => randomUUID().replace(/-/g, '').slice(0, 16);

function hashPassword(password: string, salt: string): string {
  return hash('sha256', `${salt}\0${password}`);
}

export class World {
  users = new Map<string, UserRec>();
  /** Lower-case e-mail → user; kept by addUser, setEmail and deleteUser (seeding thousands stays linear). */
  private usersByEmail = new Map<string, UserRec>();
  tokens = new Map<string, { user_id: string; revoked: boolean }>();
  cats = new Map<string, CatRec>();
  /** user id → cat ids, most recently added first. */
  backpacks = new Map<string, string[]>();
  mainCats = new Map<string, string>();
  tasks: TaskRec[] = [];
  ledger: LedgerRec[] = [];
  prices: Prices = { image_cost: 10, gif_cost: 100, generate_cost: 100, buy_once_price_cny: 3.9, signup_bonus: 200 };
  packages: PackageRec[] = [
    { id: 'pack_small', label_zh: '小鱼干包', label_en: 'Snack pack', credits: 300, price_cny: 6 },
    { id: 'pack_medium', label_zh: '猫罐头包', label_en: 'Can pack', credits: 1000, price_cny: 18 },
    { id: 'pack_large', label_zh: '猫薄荷包', label_en: 'Catnip pack', credits: 3000, price_cny: 45 },
  ];
  release: Release | null = null;
  feedback: Feedback[] = [];
  applications: AccountApplication[] = [];
  passwordResets: PasswordReset[] = [];
  signupOpen = false;
  origin = 'http://127.0.0.1';
  private seq = 0;
  private lastTime = 0;

  nextSeq(): number {
    this.seq += 1;
    return this.seq;
  }

  /** Strictly increasing times, so lists ordered by time are stable. */
  now(): string {
    this.lastTime = Math.max(Date.now(), this.lastTime + 1);
    return new Date(this.lastTime).toISOString();
  }

  // Accounts

  addUser(input: {
    id?: string;
    email: string;
    password: string;
    full_name?: string | null;
    is_superuser?: boolean;
    is_active?: boolean;
    credits?: number;
  }): UserRec {
    const email = input.email.trim().toLowerCase();
    if (this.findUserByEmail(email)) throw codeError(400, 'EMAIL_ALREADY_EXISTS');
    const salt = newSalt();
    const user: UserRec = {
      id: input.id ?? randomUUID(),
      email,
      full_name: input.full_name ?? null,
      salt,
      passwordHash: hashPassword(input.password, salt),
      is_superuser: input.is_superuser ?? false,
      is_active: input.is_active ?? true,
      credits: 0,
      settings: {},
      created_at: this.now(),
    };
    this.users.set(user.id, user);
    this.usersByEmail.set(email, user);
    this.backpacks.set(user.id, []);
    const credits = input.credits ?? this.prices.signup_bonus;
    if (credits !== 0) this.book(user, credits, 'signup_bonus');
    return user;
  }

  setPassword(user: UserRec, password: string): void {
    user.salt = newSalt();
    user.passwordHash = hashPassword(password, user.salt);
  }

  checkPassword(user: UserRec, password: string): boolean {
    const expected = Buffer.from(user.passwordHash, 'hex');
    const actual = Buffer.from(hashPassword(password, user.salt), 'hex');
    return timingSafeEqual(expected, actual);
  }

  findUserByEmail(email: string): UserRec | undefined {
    return this.usersByEmail.get(email.trim().toLowerCase());
  }

  setEmail(user: UserRec, email: string): void {
    if (this.usersByEmail.get(user.email) === user) this.usersByEmail.delete(user.email);
    user.email = email.trim().toLowerCase();
    this.usersByEmail.set(user.email, user);
  }

  deleteUser(user: UserRec): void {
    this.users.delete(user.id);
    if (this.usersByEmail.get(user.email) === user) this.usersByEmail.delete(user.email);
    this.backpacks.delete(user.id);
    this.mainCats.delete(user.id);
    for (const [token, entry] of this.tokens) if (entry.user_id === user.id) this.tokens.delete(token);
    for (const cat of this.cats.values()) if (cat.owner_id === user.id) cat.owner_id = null;
  }

  issueToken(user: UserRec): string {
    const token = randomBytes(24).toString('base64url');
    this.tokens.set(token, { user_id: user.id, revoked: false });
    return token;
  }

  revokeTokens(filter: { token?: string; user_id?: string }): number {
    let count = 0;
    for (const [token, entry] of this.tokens) {
      if ((filter.token && token === filter.token) || (filter.user_id && entry.user_id === filter.user_id)) {
        entry.revoked = true;
        count += 1;
      }
    }
    return count;
  }

  avatarUrl(user: UserRec): string {
    return `${this.origin}/static/avatars/${user.id}.png`;
  }

  publicUser(user: UserRec): Record<string, unknown> {
    return {
      id: user.id,
      email: user.email,
      full_name: user.full_name,
      is_superuser: user.is_superuser,
      is_active: user.is_active,
      avatar: this.avatarUrl(user),
      credits: user.credits,
    };
  }

  // Credits

  book(user: UserRec, amount: number, reason: string): LedgerRec {
    user.credits += amount;
    const entry: LedgerRec = {
      id: randomUUID(),
      user_id: user.id,
      amount,
      reason,
      created_at: this.now(),
      balance_after: user.credits,
      seq: this.nextSeq(),
    };
    this.ledger.push(entry);
    return entry;
  }

  charge(user: UserRec, cost: number, reason: string): void {
    if (user.credits < cost) {
      throw codeError(402, 'INSUFFICIENT_CREDITS', { required: cost, balance: user.credits });
    }
    if (cost > 0) this.book(user, -cost, reason);
  }

  creditsSummary(user: UserRec): Record<string, unknown> {
    return {
      credits: user.credits,
      image_cost: this.prices.image_cost,
      gif_cost: this.prices.gif_cost,
      generate_cost: this.prices.generate_cost,
      buy_once_price_cny: this.prices.buy_once_price_cny,
      packages: this.packages.map((pack) => ({ ...pack })),
    };
  }

  // Cats

  addCat(input: Partial<CatRec> & { name: string }): CatRec {
    const cat: CatRec = {
      id: input.id ?? randomUUID(),
      name: input.name,
      owner_id: input.owner_id ?? null,
      is_public: input.is_public ?? false,
      in_market: input.in_market ?? false,
      image: input.image ?? true,
      walk: input.walk ?? false,
      cute: input.cute ?? false,
      sleep: input.sleep ?? false,
      cute_style: input.cute_style ?? null,
      prompt: input.prompt ?? `a single cute cat named ${input.name}`,
      look: input.look,
      pictureOrigin: input.pictureOrigin,
      version: 1,
      created_at: this.now(),
    };
    this.cats.set(cat.id, cat);
    if (cat.owner_id) this.putInBackpack(cat.owner_id, cat.id);
    return cat;
  }

  putInBackpack(userId: string, catId: string): void {
    const list = this.backpacks.get(userId) ?? [];
    if (!list.includes(catId)) list.unshift(catId);
    this.backpacks.set(userId, list);
  }

  inBackpack(userId: string, catId: string): boolean {
    return this.backpacks.get(userId)?.includes(catId) ?? false;
  }

  backpackCats(userId: string): CatRec[] {
    return (this.backpacks.get(userId) ?? []).map((id) => this.cats.get(id)).filter((cat): cat is CatRec => !!cat);
  }

  marketCats(): CatRec[] {
    return [...this.cats.values()].filter((cat) => cat.in_market && !cat.is_public).reverse();
  }

  publicCats(): CatRec[] {
    return [...this.cats.values()].filter((cat) => cat.is_public);
  }

  /** A cat the user may look at: public, in the market, or in their backpack. */
  visibleCat(user: UserRec | undefined, catId: string): CatRec | undefined {
    const cat = this.cats.get(catId);
    if (!cat) return undefined;
    if (cat.is_public || cat.in_market) return cat;
    if (user && (cat.owner_id === user.id || this.inBackpack(user.id, cat.id))) return cat;
    return undefined;
  }

  pictureUrl(cat: CatRec, kind: 'image' | 'walk' | 'cute-image' | 'cute' | 'sleep'): string {
    const file = kind === 'image' || kind === 'cute-image' ? `${kind}.png` : `${kind}.gif`;
    return `${cat.pictureOrigin ?? this.origin}/static/cats/${cat.id}/${file}?v=${cat.version}`;
  }

  publicCat(cat: CatRec, viewer?: UserRec, withBackpackFlag = false): Record<string, unknown> {
    const record: Record<string, unknown> = {
      id: cat.id,
      name: cat.name,
      is_public: cat.is_public,
      owner_id: cat.owner_id,
      image_url: cat.image ? this.pictureUrl(cat, 'image') : null,
      gif_url: cat.walk ? this.pictureUrl(cat, 'walk') : null,
      image_cute_url: cat.cute ? this.pictureUrl(cat, 'cute-image') : null,
      gif_cute_url: cat.cute ? this.pictureUrl(cat, 'cute') : null,
      gif_sleep_url: cat.sleep ? this.pictureUrl(cat, 'sleep') : null,
      cute_style: cat.cute_style,
      created_at: cat.created_at,
    };
    if (withBackpackFlag) record.in_backpack = viewer ? this.inBackpack(viewer.id, cat.id) : false;
    return record;
  }

  // Tasks

  addTask(user: UserRec, input: { cat_id: string | null; kind: TaskKind; cute_style?: string | null; cost: number; charge_reason: string }): TaskRec {
    const task: TaskRec = {
      id: randomUUID(),
      user_id: user.id,
      cat_id: input.cat_id,
      kind: input.kind,
      cute_style: input.cute_style ?? null,
      status: 'pending',
      progress: 0,
      message: TASK_TEXTS.queued,
      error: null,
      cost: input.cost,
      charge_reason: input.charge_reason,
      created_at: this.now(),
      seq: this.nextSeq(),
    };
    this.tasks.push(task);
    return task;
  }

  publicTask(task: TaskRec): Record<string, unknown> {
    return {
      id: task.id,
      cat_id: task.cat_id,
      kind: task.kind,
      status: task.status,
      progress: task.progress,
      message: task.message,
      error: task.error,
      created_at: task.created_at,
    };
  }

  userTasks(userId: string): TaskRec[] {
    return this.tasks.filter((task) => task.user_id === userId).sort((a, b) => b.seq - a.seq);
  }

  unfinished(task: TaskRec): boolean {
    return task.status === 'pending' || task.status === 'running';
  }

  /**
   * One step: pending → running → success (or failed, which refunds the charge).
   * Answers whether the task changed.
   */
  advanceTask(task: TaskRec, outcome: 'success' | 'failed' = 'success', error?: string): boolean {
    if (task.status === 'pending') {
      task.status = 'running';
      task.progress = 50;
      task.message = TASK_TEXTS.running[task.kind];
      return true;
    }
    if (task.status !== 'running') return false;
    const user = this.users.get(task.user_id);
    const cat = task.cat_id ? this.cats.get(task.cat_id) : undefined;
    if (outcome === 'failed') {
      task.status = 'failed';
      task.message = TASK_TEXTS.failed;
      task.error = error ?? TASK_TEXTS.failedError;
      if (user && task.cost > 0) this.book(user, task.cost, `${task.charge_reason}_refund`);
      return true;
    }
    task.status = 'success';
    task.progress = 100;
    task.message = TASK_TEXTS.done;
    if (cat) {
      if (task.kind === 'image') {
        cat.image = true;
        cat.in_market = true;
      } else if (task.kind === 'walk') {
        cat.walk = true;
      } else {
        cat.cute = true;
        cat.cute_style = task.cute_style;
      }
      cat.version += 1;
    }
    return true;
  }
}
