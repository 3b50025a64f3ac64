// The fake back end: the API under /api/v1, pictures under /static, a control API under /__control.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { randomUUID } from 'node:crypto';
import { avatarPng, catPicture, oversizedPng, slantedLinesPng, type CatPictureFile } from './images';
import { parseMultipart, parseUrlEncoded, type FormFields } from './multipart';
import { matchRoute, MAX_UPLOAD_BYTES, type Answer } from './routes';
import { newWorld, type SeedName } from './seeds';
import { HttpError, type PackageRec, type Prices, type Release, type TaskKind, type TaskStatus, type World } from './world';

export { FIXTURES, type SeedName } from './seeds';
export { BUILT_IN_CAT_IDS } from './world';

/** The header the page-test harness puts on every request of a test's pages, naming the test. */
export const TEST_MARK_HEADER = 'x-purrbox-test';

export interface StartOptions {
  /** 0 (the default) picks a free port. */
  port?: number;
  seed?: SeedName;
  /** Step every unfinished task this often (the demo); 0 or absent: only the control API steps them. */
  autoAdvanceMs?: number;
}

export interface InjectRule {
  /** Match by operation name ("animateCat") or by method and path (concrete, or the template). */
  operation?: string;
  method?: string;
  path?: string;
  /** Also the query string as sent ("?skip=100&limit=100"): one page of a list. */
  search?: string;
  /** How many requests it answers; 0 means every one until cleared. Default 1. */
  times?: number;
  status?: number;
  /** Whole answer body; or `detail`, sent as `{ detail }`. */
  body?: unknown;
  detail?: unknown;
  /** Raw text body with this content type instead of JSON. */
  contentType?: string;
  delayMs?: number;
  /** Keep the request open until `releaseHeld`. */
  hold?: boolean;
  /** Destroy the connection without an answer. */
  drop?: boolean;
}

export interface LogEntry {
  seq: number;
  at: string;
  method: string;
  path: string;
  search: string;
  query: Record<string, string[]>;
  operation: string | null;
  headers: Record<string, string>;
  body: unknown;
  status: number | 'dropped' | 'pending';
  injected: string | null;
}

export interface SeedSpec {
  users?: Array<{
    id?: string;
    email: string;
    password?: string;
    full_name?: string | null;
    is_superuser?: boolean;
    is_active?: boolean;
    credits?: number;
  }>;
  cats?: Array<{
    id?: string;
    name: string;
    /** Owner's e-mail; the cat goes into the owner's backpack. */
    owner?: string;
    backpackOf?: string[];
    is_public?: boolean;
    in_market?: boolean;
    image?: boolean;
    walk?: boolean;
    cute?: boolean;
    sleep?: boolean;
    /** Its pictures' origin (`http://127.0.0.1:PORT`), when a test serves them itself. */
    pictureOrigin?: string;
  }>;
  mainCats?: Record<string, string>;
  tasks?: Array<{ email: string; cat_id: string | null; kind?: TaskKind; status?: TaskStatus; progress?: number; cost?: number }>;
  ledger?: Array<{ email: string; amount: number; reason: string }>;
  release?: Release | null;
  prices?: Partial<Prices>;
  packages?: PackageRec[];
  signupOpen?: boolean;
}

interface Held {
  id: string;
  entry: LogEntry;
  release: () => void;
}

const MAX_BODY_BYTES = MAX_UPLOAD_BYTES + 1024 * 1024;
const SECRET_FIELDS = new Set(['password', 'new_password', 'current_password', 'confirm_password']);

/** The app's own origin and any loopback page (tests, the dev server). */
export function allowedOrigin(origin: string | undefined): boolean {
  if (!origin) return false;
  if (origin === 'purrbox://localhost') return true;
  return /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/.test(origin);
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function readBody(req: IncomingMessage): Promise<{ body: Buffer; tooLarge: boolean }> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) tooLarge = true;
      else chunks.push(chunk);
    });
    req.on('end', () => resolve({ body: Buffer.concat(chunks), tooLarge }));
    req.on('error', reject);
  });
}

function summariseForm(fields: FormFields): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [name, values] of fields) {
    const shown = values.map((value) =>
      typeof value === 'string'
        ? SECRET_FIELDS.has(name) ? '***' : value
        : { filename: value.filename, type: value.type, size: value.data.length },
    );
    out[name] = shown.length === 1 ? shown[0] : shown;
  }
  return out;
}

function maskSecrets(value: unknown): unknown {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return value;
  const out: Record<string, unknown> = {};
  for (const [key, inner] of Object.entries(value)) out[key] = SECRET_FIELDS.has(key) ? '***' : inner;
  return out;
}

function loggedBody(contentType: string, body: Buffer): unknown {
  if (body.length === 0) return undefined;
  try {
    if (/^application\/json/i.test(contentType)) return maskSecrets(JSON.parse(body.toString('utf8')));
    if (/^multipart\/form-data/i.test(contentType)) return summariseForm(parseMultipart(body, contentType));
    if (/^application\/x-www-form-urlencoded/i.test(contentType)) return summariseForm(parseUrlEncoded(body));
  } catch {
    // fall through: keep the text
  }
  return body.subarray(0, 2048).toString('utf8');
}

export class FakeBackend {
  world: World;
  readonly requestLog: LogEntry[] = [];
  private rules: Array<InjectRule & { id: string; left: number }> = [];
  private held = new Map<string, Held>();
  private seq = 0;
  // Bumped by reset: a request the last test's page sent before it closed belongs to that test.
  private generation = 0;
  // The current test's mark: a request with another one is an earlier test's that arrived late.
  private mark: string | undefined;
  private timer: ReturnType<typeof setInterval> | undefined;
  private readonly pictures = new Map<string, Buffer>();
  // Pictures a test put at an address of its choice, until the next reset.
  private readonly planted = new Map<string, Buffer>();
  private readonly oversized = new Map<string, Buffer>();

  constructor(
    private readonly server: Server,
    readonly port: number,
    seed: SeedName,
  ) {
    this.world = newWorld(seed, this.origin);
  }

  get origin(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  // Control

  /**
   * A fresh world. Once a `mark` is given (a later reset keeps it), a request that carries
   * another test's mark is turned away unlogged.
   */
  reset(seed: SeedName = 'test', mark: string | undefined = this.mark): void {
    this.mark = mark;
    this.world = newWorld(seed, this.origin);
    this.rules = [];
    this.releaseHeld();
    this.requestLog.length = 0;
    this.planted.clear();
    this.generation += 1;
  }

  /**
   * Serves, at `path` under /static/ (until the next reset), a PNG of that many pixels whatever
   * the address's ending: in one colour, a picture far larger decoded than it is to fetch; with
   * `pattern` "lines", thin slanted lines (a shape of very many runs).
   */
  plantPicture(spec: { path: string; width: number; height: number; pattern?: 'lines' }): void {
    const { path, width, height, pattern } = spec;
    if (typeof path !== 'string' || !path.startsWith('/static/')) throw new Error('a planted picture lives under /static/');
    const key = `${width}x${height}${pattern === 'lines' ? ':lines' : ''}`;
    let bytes = this.oversized.get(key);
    if (!bytes) this.oversized.set(key, (bytes = pattern === 'lines' ? slantedLinesPng(width, height) : oversizedPng(width, height)));
    this.planted.set(path, bytes);
  }

  seed(spec: SeedSpec): { users: Record<string, string>; cats: string[]; tasks: string[] } {
    const { world } = this;
    const result = { users: {} as Record<string, string>, cats: [] as string[], tasks: [] as string[] };
    const userOf = (email: string) => {
      const user = world.findUserByEmail(email);
      if (!user) throw new Error(`no user ${email}`);
      return user;
    };
    if (spec.prices) world.prices = { ...world.prices, ...spec.prices };
    if (spec.packages) world.packages = spec.packages.map((pack) => ({ ...pack }));
    if (spec.release !== undefined) world.release = spec.release ? { ...spec.release } : null;
    if (spec.signupOpen !== undefined) world.signupOpen = spec.signupOpen;
    for (const input of spec.users ?? []) {
      const user = world.addUser({ ...input, password: input.password ?? 'password123' });
      result.users[user.email] = user.id;
    }
    for (const input of spec.cats ?? []) {
      const { owner, backpackOf, ...rest } = input;
      const cat = world.addCat({ ...rest, owner_id: owner ? userOf(owner).id : null });
      for (const email of backpackOf ?? []) world.putInBackpack(userOf(email).id, cat.id);
      result.cats.push(cat.id);
    }
    for (const [email, catId] of Object.entries(spec.mainCats ?? {})) world.mainCats.set(userOf(email).id, catId);
    for (const input of spec.tasks ?? []) {
      const task = world.addTask(userOf(input.email), {
        cat_id: input.cat_id,
        kind: input.kind ?? 'walk',
        cost: input.cost ?? 0,
        charge_reason: input.kind === 'image' ? 'cat_image' : 'cat_animate',
      });
      if (input.status) task.status = input.status;
      if (input.progress !== undefined) task.progress = input.progress;
      result.tasks.push(task.id);
    }
    for (const input of spec.ledger ?? []) world.book(userOf(input.email), input.amount, input.reason);
    return result;
  }

  /** Issues a token without a password (tests that start logged in). */
  login(email: string): string {
    const user = this.world.findUserByEmail(email);
    if (!user) throw new Error(`no user ${email}`);
    return this.world.issueToken(user);
  }

  revoke(filter: { token?: string; email?: string }): number {
    const user = filter.email ? this.world.findUserByEmail(filter.email) : undefined;
    if (filter.email && !user) return 0;
    return this.world.revokeTokens({ token: filter.token, user_id: user?.id });
  }

  /** Steps tasks (all unfinished ones, or those of `id` / `cat_id`); `toEnd` runs them to the end. */
  advanceTasks(options: { id?: string; cat_id?: string; outcome?: 'success' | 'failed'; error?: string; steps?: number; toEnd?: boolean } = {}): Record<string, unknown>[] {
    const { world } = this;
    const chosen = world.tasks.filter(
      (task) => world.unfinished(task) && (!options.id || task.id === options.id) && (!options.cat_id || task.cat_id === options.cat_id),
    );
    const steps = options.toEnd ? 2 : Math.max(1, options.steps ?? 1);
    for (const task of chosen) {
      for (let i = 0; i < steps; i += 1) world.advanceTask(task, options.outcome, options.error);
    }
    return chosen.map((task) => world.publicTask(task));
  }

  configure(options: { autoAdvanceMs?: number; signupOpen?: boolean }): void {
    if (options.signupOpen !== undefined) this.world.signupOpen = options.signupOpen;
    if (options.autoAdvanceMs !== undefined) {
      if (this.timer) clearInterval(this.timer);
      this.timer = undefined;
      if (options.autoAdvanceMs > 0) {
        this.timer = setInterval(() => this.advanceTasks(), options.autoAdvanceMs);
        this.timer.unref();
      }
    }
  }

  inject(rule: InjectRule): string {
    const id = randomUUID();
    this.rules.push({ ...rule, id, left: rule.times ?? 1 });
    return id;
  }

  clearInjections(): void {
    this.rules = [];
  }

  heldRequests(): LogEntry[] {
    return [...this.held.values()].map((held) => held.entry);
  }

  /** Lets held requests go on (one by id, or all); answers how many. */
  releaseHeld(id?: string): number {
    let count = 0;
    for (const [key, held] of this.held) {
      if (id && key !== id && held.id !== id) continue;
      this.held.delete(key);
      held.release();
      count += 1;
    }
    return count;
  }

  requests(filter: { since?: number; operation?: string } = {}): LogEntry[] {
    return this.requestLog.filter(
      (entry) => entry.seq > (filter.since ?? 0) && (!filter.operation || entry.operation === filter.operation),
    );
  }

  clearRequests(): void {
    this.requestLog.length = 0;
  }

  passwordResets(): Array<{ email: string; token: string; used: boolean }> {
    return this.world.passwordResets.map(({ email, token, used }) => ({ email, token, used }));
  }

  snapshot(): Record<string, unknown> {
    const { world } = this;
    return {
      users: [...world.users.values()].map((user) => ({ ...world.publicUser(user), settings: user.settings })),
      cats: [...world.cats.values()].map((cat) => ({ ...world.publicCat(cat), in_market: cat.in_market })),
      backpacks: Object.fromEntries(world.backpacks),
      mainCats: Object.fromEntries(world.mainCats),
      tasks: world.tasks.map((task) => ({ ...world.publicTask(task), user_id: task.user_id })),
      ledger: world.ledger.map(({ seq: _seq, ...entry }) => entry),
      release: world.release,
      feedback: world.feedback,
      applications: world.applications,
      signupOpen: world.signupOpen,
      prices: world.prices,
    };
  }

  close(): Promise<void> {
    if (this.timer) clearInterval(this.timer);
    this.releaseHeld();
    return new Promise((resolve) => {
      this.server.close(() => resolve());
      this.server.closeAllConnections();
    });
  }

  // Serving

  async handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const origin = req.headers.origin;
    if (allowedOrigin(origin)) {
      res.setHeader('Access-Control-Allow-Origin', origin as string);
      res.setHeader('Vary', 'Origin');
    }
    const url = new URL(req.url ?? '/', this.origin);
    const method = (req.method ?? 'GET').toUpperCase();
    if (method === 'OPTIONS') {
      if (!allowedOrigin(origin)) {
        res.writeHead(403).end();
        return;
      }
      res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
      res.setHeader('Access-Control-Allow-Headers', req.headers['access-control-request-headers'] ?? 'Authorization, Content-Type, Accept');
      res.setHeader('Access-Control-Max-Age', '600');
      res.writeHead(204).end();
      return;
    }
    if (url.pathname.startsWith('/__control/')) return this.handleControl(req, res, method, url);
    if (url.pathname.startsWith('/static/')) return this.handleStatic(res, method, url.pathname);
    if (url.pathname.startsWith('/api/v1/')) return this.handleApi(req, res, method, url);
    await readBody(req);
    this.send(res, { status: 404, body: { detail: 'Not Found' } });
  }

  private send(res: ServerResponse, answer: Answer): void {
    if (res.writableEnded || res.destroyed) return;
    if (answer.status === 204 || answer.body === undefined) {
      res.writeHead(answer.status, { 'Content-Length': '0' }).end();
      return;
    }
    const text = answer.contentType && typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body);
    res.writeHead(answer.status, {
      'Content-Type': answer.contentType ?? 'application/json',
      'Content-Length': String(Buffer.byteLength(text)),
      'Cache-Control': 'no-store',
    });
    res.end(text);
  }

  private takeRule(method: string, path: string, search: string, template: string | undefined, operation: string | null) {
    const index = this.rules.findIndex((rule) => {
      if (rule.operation && rule.operation !== operation) return false;
      if (rule.method && rule.method.toUpperCase() !== method) return false;
      if (rule.path && rule.path !== path && rule.path !== template) return false;
      if (rule.search !== undefined && rule.search !== search) return false;
      return Boolean(rule.operation || rule.path);
    });
    if (index === -1) return undefined;
    const rule = this.rules[index];
    if (rule.left > 0) {
      rule.left -= 1;
      if (rule.left === 0) this.rules.splice(index, 1);
    }
    return rule;
  }

  private async handleApi(req: IncomingMessage, res: ServerResponse, method: string, url: URL): Promise<void> {
    const generation = this.generation;
    const { body, tooLarge } = await readBody(req);
    const mark = req.headers[TEST_MARK_HEADER];
    if (generation !== this.generation || (this.mark !== undefined && mark !== undefined && mark !== this.mark)) {
      res.destroy();
      return;
    }
    const match = matchRoute(method, url.pathname);
    const operation = match.kind === 'route' ? match.route.operation : null;
    const query: Record<string, string[]> = {};
    for (const [name, value] of url.searchParams) (query[name] ??= []).push(value);
    const headers: Record<string, string> = {};
    for (const [name, value] of Object.entries(req.headers)) if (value !== undefined) headers[name] = String(value);
    const entry: LogEntry = {
      seq: ++this.seq,
      at: new Date().toISOString(),
      method,
      path: url.pathname,
      search: url.search,
      query,
      operation,
      headers,
      body: loggedBody(headers['content-type'] ?? '', body),
      status: 'pending',
      injected: null,
    };
    this.requestLog.push(entry);

    const rule = this.takeRule(method, url.pathname, url.search, match.kind === 'route' ? match.route.template : undefined, operation);
    if (rule) {
      entry.injected = rule.id;
      if (rule.delayMs) await sleep(rule.delayMs);
      if (rule.hold) {
        await new Promise<void>((resolve) => this.held.set(String(entry.seq), { id: rule.id, entry, release: resolve }));
      }
      if (rule.drop) {
        entry.status = 'dropped';
        req.socket.destroy();
        return;
      }
      if (rule.status !== undefined) {
        const answerBody = rule.body !== undefined ? rule.body : rule.detail !== undefined ? { detail: rule.detail } : undefined;
        entry.status = rule.status;
        this.send(res, { status: rule.status, body: answerBody, contentType: rule.contentType });
        return;
      }
    }

    let answer: Answer;
    if (tooLarge) {
      answer = { status: 413, body: { detail: { error: 'UPLOAD_TOO_LARGE', params: { max_mb: 8 } } } };
    } else if (match.kind === 'route') {
      try {
        answer = match.route.handle({ world: this.world, method, path: url.pathname, params: match.params, query: url.searchParams, headers: req.headers, body });
      } catch (error) {
        if (!(error instanceof HttpError)) throw error;
        answer = { status: error.status, body: error.body };
      }
    } else if (match.kind === 'method-not-allowed') {
      answer = { status: 405, body: { detail: 'Method Not Allowed' } };
    } else {
      answer = { status: 404, body: { detail: 'Not Found' } };
    }
    entry.status = answer.status;
    this.send(res, answer);
  }

  private handleStatic(res: ServerResponse, method: string, path: string): void {
    if (method !== 'GET' && method !== 'HEAD') {
      this.send(res, { status: 405, body: { detail: 'Method Not Allowed' } });
      return;
    }
    let picture = this.planted.get(path) ?? this.pictures.get(path);
    const cat = /^\/static\/cats\/([0-9a-fA-F-]{36})\/(image\.png|walk\.gif|cute-image\.png|cute\.gif|sleep\.gif)$/.exec(path);
    const avatar = /^\/static\/avatars\/([0-9a-fA-F-]{36})\.png$/.exec(path);
    if (!picture && cat) {
      const [, id, file] = cat;
      picture = catPicture(id, file as CatPictureFile, this.world.cats.get(id)?.look);
    } else if (!picture && avatar) {
      picture = avatarPng(avatar[1]);
    }
    if (!picture) {
      this.send(res, { status: 404, body: { detail: 'Not Found' } });
      return;
    }
    if (this.pictures.size < 512 && !this.planted.has(path)) this.pictures.set(path, picture);
    res.writeHead(200, {
      'Content-Type': this.planted.has(path) || !path.endsWith('.gif') ? 'image/png' : 'image/gif',
      'Content-Length': String(picture.length),
      'Cache-Control': 'public, max-age=3600',
    });
    res.end(method === 'HEAD' ? undefined : picture);
  }

  private async handleControl(req: IncomingMessage, res: ServerResponse, method: string, url: URL): Promise<void> {
    const { body } = await readBody(req);
    let input: Record<string, unknown> = {};
    if (body.length > 0) {
      try {
        input = JSON.parse(body.toString('utf8'));
      } catch {
        this.send(res, { status: 400, body: { error: 'control body is not JSON' } });
        return;
      }
    }
    const route = `${method} ${url.pathname.slice('/__control'.length)}`;
    try {
      const result = this.control(route, input, url.searchParams);
      this.send(res, result === undefined ? { status: 404, body: { error: `no control route ${route}` } } : { status: 200, body: result });
    } catch (error) {
      this.send(res, { status: 400, body: { error: error instanceof Error ? error.message : String(error) } });
    }
  }

  private control(route: string, input: Record<string, unknown>, search: URLSearchParams): unknown {
    switch (route) {
      case 'POST /reset':
        this.reset((input.seed as SeedName | undefined) ?? 'test', input.mark as string | undefined);
        return { ok: true };
      case 'GET /state':
        return this.snapshot();
      case 'POST /seed':
        return this.seed(input as SeedSpec);
      case 'POST /login':
        return { access_token: this.login(String(input.email)) };
      case 'POST /revoke':
        return { revoked: this.revoke(input as { token?: string; email?: string }) };
      case 'POST /tasks/advance':
        return { tasks: this.advanceTasks(input) };
      case 'POST /inject':
        return { id: this.inject(input as InjectRule) };
      case 'DELETE /inject':
        this.clearInjections();
        return { ok: true };
      case 'GET /held':
        return { held: this.heldRequests() };
      case 'POST /held/release':
        return { released: this.releaseHeld(input.id as string | undefined) };
      case 'GET /requests': {
        const since = Number(search.get('since') ?? 0);
        return { requests: this.requests({ since, operation: search.get('operation') ?? undefined }) };
      }
      case 'DELETE /requests':
        this.clearRequests();
        return { ok: true };
      case 'GET /password-resets':
        return { resets: this.passwordResets() };
      case 'POST /pictures':
        this.plantPicture(input as { path: string; width: number; height: number; pattern?: 'lines' });
        return { ok: true };
      case 'POST /config':
        this.configure(input);
        return { ok: true };
      default:
        return undefined;
    }
  }
}

/** Starts the fake back end on 127.0.0.1 only. */
export async function startFakeBackend(options: StartOptions = {}): Promise<FakeBackend> {
  let backend: FakeBackend | undefined;
  const server = createServer((req, res) => {
    if (!backend) {
      res.writeHead(503).end();
      return;
    }
    backend.handle(req, res).catch((error: unknown) => {
      if (!res.headersSent && !res.destroyed) {
        res.writeHead(500, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ detail: 'Internal Server Error' }));
      }
      process.emitWarning(`fake back end: ${error instanceof Error ? error.message : String(error)}`);
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, '127.0.0.1', () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  backend = new FakeBackend(server, port, options.seed ?? 'test');
  if (options.autoAdvanceMs) backend.configure({ autoAdvanceMs: options.autoAdvanceMs });
  return backend;
}
