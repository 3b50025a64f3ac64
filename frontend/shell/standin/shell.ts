// A stand-in of the desktop shell for tests: one model of windows, monitors, cursor, store, event
// bus, menus and tray, shared by every page connected to it. It answers the granted commands with the
// shapes of docs/bridge.md and refuses the others with the shell's texts.

import { defaultFixtures, type ImageFixture, type MonitorFixture, type Point, type ShellFixtures, type WindowFixture } from './fixtures';
import { checkPageCommand } from './permissions';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type Args = Record<string, Json>;

export interface LogEntry {
  label: string;
  cmd: string;
  args: Args;
  /** The answer, when the command succeeded. */
  result?: Json;
  /** The error text, when it failed. */
  error?: string;
}

/** Pushes channel data to the page that owns the callback. */
export type Deliver = (callbackId: number, payload: Json) => void | Promise<void>;

export interface PageConnection {
  readonly label: string;
  invoke(cmd: string, args?: unknown): Promise<Json>;
  /** The page loaded a new document: its listeners, callbacks and resources are gone. */
  reload(): void;
  disconnect(): void;
}

export interface MenuSnapshot {
  kind: string;
  id: string;
  text: string;
  enabled: boolean;
  checked?: boolean;
  item?: Json;
  accelerator?: string | null;
  items?: MenuSnapshot[];
}

export interface TraySnapshot {
  id: string;
  icon: ImageFixture | null;
  menu: MenuSnapshot | null;
  tooltip: string | null;
  title: string | null;
  visible: boolean;
  showMenuOnLeftClick: boolean;
}

const PLUGINS = new Set([
  'app', 'autostart', 'event', 'image', 'menu', 'path', 'process', 'resources', 'store', 'tray', 'webview', 'window',
]);
const ITEM_KINDS = new Set(['Menu', 'Submenu', 'MenuItem', 'Check', 'Predefined']);
const RESIZE_DIRECTIONS = new Set(['East', 'North', 'NorthEast', 'NorthWest', 'South', 'SouthEast', 'SouthWest', 'West']);
const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/;
const EVENT_NAME_RULE = 'Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.';
const TRAY_HOSTED_EVENT = 'purrbox-tray-hosted';

// ---- internal objects

interface PageState {
  serial: number;
  label: string;
  local: boolean;
  deliver: Deliver;
  alive: boolean;
  nextRid: number;
  resources: Map<number, object>;
}

interface ImageObj {
  type: 'image';
  width: number;
  height: number;
  rgba: number[];
}

interface MenuObj {
  type: 'menu';
  kind: string;
  id: string;
  text: string;
  enabled: boolean;
  checked: boolean;
  accelerator: string | null;
  icon: ImageObj | null;
  item: Json;
  items: MenuObj[];
  owner: PageState;
  handler: number | null;
}

interface TrayObj {
  type: 'tray';
  id: string;
  icon: ImageObj | null;
  menu: MenuObj | null;
  tooltip: string | null;
  title: string | null;
  visible: boolean;
  showMenuOnLeftClick: boolean;
  asTemplate: boolean;
  tempDirPath: string | null;
  removed?: boolean;
  owner: PageState;
  handler: number | null;
  /** Pages already told whether the desktop hosts it. */
  told: WeakSet<PageState>;
}

interface StoreObj {
  type: 'store';
  path: string;
  data: Map<string, Json>;
  defaults: Record<string, Json>;
  autoSave: number | false;
  timer: ReturnType<typeof setTimeout> | null;
}

interface Listener {
  page: PageState;
  event: string;
  target: Target;
  handler: number;
}

type Target = { kind: 'Any' } | { kind: 'Label'; label: string };

// ---- argument readers: a wrong type is an "invalid args" error, as in the shell

/** A URL that stays on the local origin: a relative path, or purrbox://localhost itself. */
function isLocalPageUrl(url: string): boolean {
  const local = 'purrbox://localhost';
  if (url.startsWith(local)) return url.length === local.length || '/?#'.includes(url[local.length]);
  if (url.startsWith('//') || url.startsWith('\\') || url.startsWith('/\\')) return false;
  const scheme = /^([^/?#]*?):/.exec(url);
  return !scheme || scheme[1] === '' || !/^[A-Za-z][A-Za-z0-9+.-]*$/.test(scheme[1]);
}

function fail(message: string): never {
  throw new Error(message);
}

function str(args: Args, key: string): string {
  const v = args[key];
  return typeof v === 'string' ? v : fail(`invalid args: \`${key}\` must be a string`);
}
function optStr(args: Args, key: string): string | null {
  const v = args[key];
  if (v === undefined || v === null) return null;
  return typeof v === 'string' ? v : fail(`invalid args: \`${key}\` must be a string or null`);
}
function num(args: Args, key: string): number {
  const v = args[key];
  return typeof v === 'number' && Number.isFinite(v) ? v : fail(`invalid args: \`${key}\` must be a number`);
}
function int(args: Args, key: string): number {
  const v = num(args, key);
  return Number.isInteger(v) ? v : fail(`invalid args: \`${key}\` must be an integer`);
}
function bool(args: Args, key: string): boolean {
  const v = args[key];
  return typeof v === 'boolean' ? v : fail(`invalid args: \`${key}\` must be a boolean`);
}
function obj(args: Args, key: string): Args {
  const v = args[key];
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : fail(`invalid args: \`${key}\` must be an object`);
}
function optObj(args: Args, key: string): Args | null {
  const v = args[key];
  if (v === undefined || v === null) return null;
  return obj(args, key);
}
function arr(args: Args, key: string): Json[] {
  const v = args[key];
  return Array.isArray(v) ? v : fail(`invalid args: \`${key}\` must be an array`);
}
function bytes(args: Args, key: string): number[] {
  const list = arr(args, key);
  for (const b of list) {
    if (typeof b !== 'number' || !Number.isInteger(b) || b < 0 || b > 255) fail(`invalid args: \`${key}\` must hold bytes`);
  }
  return list as number[];
}

/** {"Logical": {..}} or {"Physical": {..}} -> physical numbers. */
function scaled(value: Json, scale: number, a: string, b: string): [number, number] {
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
    const kind = 'Logical' in value ? 'Logical' : 'Physical' in value ? 'Physical' : null;
    const inner = kind ? value[kind] : null;
    if (kind && inner && typeof inner === 'object' && !Array.isArray(inner)) {
      const x = inner[a];
      const y = inner[b];
      if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y)) {
        return kind === 'Logical' ? [Math.round(x * scale), Math.round(y * scale)] : [Math.round(x), Math.round(y)];
      }
    }
  }
  return fail('invalid args: `value` must be a logical or physical value');
}

function wire(value: unknown): Json {
  return value === undefined ? null : (JSON.parse(JSON.stringify(value)) as Json);
}

// ---- posix path text helpers (the shell runs on Linux)

function normalizePath(path: string): string {
  const absolute = path.startsWith('/');
  const out: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (out.length && out[out.length - 1] !== '..') out.pop();
      else if (!absolute) out.push('..');
    } else out.push(part);
  }
  const joined = out.join('/');
  return absolute ? `/${joined}` : joined || '.';
}
function joinPaths(parts: string[]): string {
  return normalizePath(parts.filter((p) => p !== '').join('/'));
}
function dirnamePath(path: string): string {
  const n = normalizePath(path);
  const i = n.lastIndexOf('/');
  if (i < 0) return '.';
  return i === 0 ? '/' : n.slice(0, i);
}
function basenamePath(path: string, ext?: string): string {
  const n = normalizePath(path);
  const base = n.slice(n.lastIndexOf('/') + 1);
  return ext && base.endsWith(ext) && base !== ext ? base.slice(0, -ext.length) : base;
}
function extnamePath(path: string): string {
  const base = basenamePath(path);
  const i = base.lastIndexOf('.');
  return i <= 0 ? '' : base.slice(i + 1);
}

// ---- geometry

function overlap(w: WindowFixture, m: MonitorFixture): number {
  const x = Math.max(0, Math.min(w.position.x + w.size.width, m.position.x + m.size.width) - Math.max(w.position.x, m.position.x));
  const y = Math.max(0, Math.min(w.position.y + w.size.height, m.position.y + m.size.height) - Math.max(w.position.y, m.position.y));
  return x * y;
}
function contains(m: MonitorFixture, p: Point): boolean {
  return p.x >= m.position.x && p.y >= m.position.y && p.x < m.position.x + m.size.width && p.y < m.position.y + m.size.height;
}

export interface StandinOptions {
  fixtures?: Partial<ShellFixtures>;
}

export class StandinShell {
  readonly fixtures: ShellFixtures;
  readonly log: LogEntry[] = [];
  exitCode: number | null = null;
  restarts = 0;
  /** Called when a page pops a menu up; answers the id of the item the user chooses, or null. */
  onPopup: (menu: MenuSnapshot, label: string) => string | null | Promise<string | null> = () => null;
  onExit: (code: number) => void = () => {};
  readonly popups: { label: string; menu: MenuSnapshot }[] = [];

  private pageSerial = 0;
  private eventSerial = 0;
  private itemSerial = 0;
  private readonly listeners = new Map<number, Listener>();
  private readonly stores = new Map<string, StoreObj>();
  private readonly trays = new Map<string, TrayObj>();
  private readonly handlers: Record<string, (page: PageState, args: Args) => unknown>;

  constructor(options: StandinOptions = {}) {
    this.fixtures = { ...defaultFixtures(), ...options.fixtures };
    this.handlers = this.buildHandlers();
  }

  /** The commands this stand-in answers (the test checks them against the table). */
  get answeredCommands(): string[] {
    return Object.keys(this.handlers);
  }

  window(label: string): WindowFixture {
    const w = this.fixtures.windows.find((x) => x.label === label);
    return w ?? fail(`window not found: ${label}`);
  }

  /** The saved text of a store file, parsed; undefined when never written. */
  storeFile(path: string): Json | undefined {
    const text = this.fixtures.files[path];
    return text === undefined ? undefined : (JSON.parse(text) as Json);
  }

  tray(id: string): TraySnapshot | undefined {
    const t = this.trays.get(id);
    if (!t) return undefined;
    return {
      id: t.id,
      icon: t.icon ? { width: t.icon.width, height: t.icon.height, rgba: t.icon.rgba } : null,
      menu: t.menu ? this.snapshot(t.menu) : null,
      tooltip: t.tooltip,
      title: t.title,
      visible: t.visible,
      showMenuOnLeftClick: t.showMenuOnLeftClick,
    };
  }

  /** The user picks an item of a tray's menu; its action goes to the page that made the item. */
  chooseTrayItem(trayId: string, itemId: string): boolean {
    const menu = this.trays.get(trayId)?.menu;
    const item = menu ? this.findItem(menu, itemId) : null;
    if (!item) return false;
    this.activate(item);
    return true;
  }

  /** A tray comes to the desktop or goes: every page is told for every icon, as the shell tells them. */
  setTrayHosted(hosted: boolean): void {
    this.fixtures.trayHosted = hosted;
    for (const t of this.trays.values()) this.dispatchEvent(TRAY_HOSTED_EVENT, { id: t.id, hosted }, null);
  }

  /** The program is started again while it runs: the shell shows and focuses "main" and tells its page. */
  startAgain(): void {
    const main = this.fixtures.windows[0];
    if (!main) return;
    main.visible = true;
    main.minimized = false;
    for (const other of this.fixtures.windows) other.focused = other === main;
    this.dispatchEvent('purrbox-started-again', {}, { kind: 'Label', label: main.label });
  }

  /** How many event listeners pages hold now, by window label and event name. */
  listenerCount(label?: string, event?: string): number {
    let n = 0;
    for (const l of this.listeners.values())
      if ((label === undefined || l.page.label === label) && (event === undefined || l.event === event)) n += 1;
    return n;
  }

  /** Entries of the log for one command name (and window, when given). */
  calls(cmd: string, label?: string): LogEntry[] {
    return this.log.filter((e) => e.cmd === cmd && (label === undefined || e.label === label));
  }

  // ---- faults a test puts on a command (by its full name), for every page

  private readonly faults = new Map<string, { error?: string; lagMs?: number; held?: Promise<void> }>();

  private fault(cmd: string) {
    let f = this.faults.get(cmd);
    if (!f) this.faults.set(cmd, (f = {}));
    return f;
  }

  /** The command fails with this text, without acting, until `heal`. */
  failCommand(cmd: string, message = 'injected failure'): void {
    this.fault(cmd).error = message;
  }

  /** The command acts, then answers `ms` later. */
  lagCommand(cmd: string, ms: number): void {
    this.fault(cmd).lagMs = ms;
  }

  /** Calls of the command wait, before acting, until the returned function is called. */
  holdCommand(cmd: string): () => void {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    this.fault(cmd).held = held;
    return () => {
      if (this.faults.get(cmd)?.held === held) delete this.faults.get(cmd)!.held;
      release();
    };
  }

  /** Takes every fault off the command (all commands when none is named). */
  heal(cmd?: string): void {
    if (cmd === undefined) this.faults.clear();
    else this.faults.delete(cmd);
  }

  /** Writes every store with unsaved changes, as the shell does at exit. */
  saveAll(): void {
    for (const s of this.stores.values()) this.writeStore(s);
  }

  /** Stops pending autosave timers. */
  dispose(): void {
    for (const s of this.stores.values()) {
      if (s.timer) clearTimeout(s.timer);
      s.timer = null;
    }
  }

  // ---- hosts that name the sending page by its label only (the page-test harness): one page per
  // label, made on its first command; its channel data goes through `deliver`.

  deliver: (label: string, callbackId: number, payload: Json) => void | Promise<void> = () => {};
  private readonly byLabel = new Map<string, PageConnection>();

  invoke(label: string, cmd: string, args?: unknown): Promise<Json> {
    let c = this.byLabel.get(label);
    if (!c) {
      c = this.connect(label, (cb, payload) => this.deliver(label, cb, payload));
      this.byLabel.set(label, c);
    }
    return c.invoke(cmd, args);
  }

  /** The page of this label loaded a new document. */
  reloadPage(label: string): void {
    this.byLabel.get(label)?.reload();
  }

  connect(label: string, deliver: Deliver, options: { localOrigin?: boolean } = {}): PageConnection {
    const local = options.localOrigin ?? true;
    let page = this.newPage(label, local, deliver);
    return {
      label,
      invoke: (cmd, args) => this.invokeFrom(page, cmd, args),
      reload: () => {
        this.dropPage(page);
        page = this.newPage(label, local, deliver);
      },
      disconnect: () => this.dropPage(page),
    };
  }

  private newPage(label: string, local: boolean, deliver: Deliver): PageState {
    return { serial: ++this.pageSerial, label, local, deliver, alive: true, nextRid: 1, resources: new Map() };
  }

  private dropPage(page: PageState): void {
    page.alive = false;
    page.resources.clear();
    for (const [id, l] of this.listeners) if (l.page === page) this.listeners.delete(id);
  }

  private send(page: PageState, callback: number | null, payload: Json): void {
    if (callback === null || !page.alive) return;
    try {
      const done = page.deliver(callback, payload);
      if (done instanceof Promise) done.catch(() => {});
    } catch {
      // a page that went away takes nothing
    }
  }

  private async invokeFrom(page: PageState, cmd: unknown, rawArgs: unknown): Promise<Json> {
    if (typeof cmd !== 'string') throw new Error('invalid message');
    let args: Args;
    try {
      const a = wire(rawArgs ?? {});
      if (a === null || typeof a !== 'object' || Array.isArray(a)) throw new Error();
      args = a;
    } catch {
      throw new Error('invalid message');
    }
    const entry: LogEntry = { label: page.label, cmd, args };
    this.log.push(entry);
    try {
      if (!page.alive) fail('page is gone');
      const check = checkPageCommand(cmd, page.local, page.label);
      if (!check.allowed) fail(check.error);
      const rest = cmd.slice('plugin:'.length);
      const bar = rest.indexOf('|');
      const plugin = bar < 0 ? rest : rest.slice(0, bar);
      const command = bar < 0 ? '' : rest.slice(bar + 1);
      if (!PLUGINS.has(plugin)) fail(`plugin ${plugin} not found`);
      const handler = this.handlers[cmd] ?? fail(`Command ${command} not found`);
      const held = this.faults.get(cmd)?.held;
      if (held) await held;
      const f = this.faults.get(cmd);
      if (f?.error !== undefined) fail(f.error);
      const result = wire(await handler(page, args));
      if (f?.lagMs) await new Promise((resolve) => setTimeout(resolve, f.lagMs));
      entry.result = result;
      return result;
    } catch (err) {
      entry.error = err instanceof Error ? err.message : String(err);
      throw new Error(entry.error);
    }
  }

  // ---- resources

  // A page that gets an icon for the first time is told whether the desktop shows trays.
  private trayRid(page: PageState, t: TrayObj): number {
    const rid = this.addResource(page, t);
    if (!t.told.has(page)) {
      t.told.add(page);
      this.dispatchEvent(TRAY_HOSTED_EVENT, { id: t.id, hosted: this.fixtures.trayHosted }, { kind: 'Label', label: page.label });
    }
    return rid;
  }

  private addResource(page: PageState, object: object): number {
    for (const [rid, o] of page.resources) if (o === object) return rid;
    const rid = page.nextRid++;
    page.resources.set(rid, object);
    return rid;
  }

  private resource<T extends { type: string }>(page: PageState, args: Args, type: T['type'], key = 'rid'): T {
    const rid = int(args, key);
    const o = page.resources.get(rid) as T | undefined;
    return o && o.type === type ? o : fail(`resource not found: ${rid}`);
  }

  private imageArg(page: PageState, args: Args, key: string): ImageObj | null {
    if (args[key] === undefined || args[key] === null) return null;
    return this.resource<ImageObj>(page, args, 'image', key);
  }

  private itemPair(page: PageState, value: Json): MenuObj {
    if (!Array.isArray(value) || typeof value[0] !== 'number' || typeof value[1] !== 'string') {
      return fail('invalid args: menu items must be [rid, kind] pairs');
    }
    const item = page.resources.get(value[0]) as MenuObj | undefined;
    if (!item || item.type !== 'menu' || item.kind !== value[1]) return fail(`resource not found: ${value[0]}`);
    return item;
  }

  private itemTriple(page: PageState, item: MenuObj): Json {
    return [this.addResource(page, item), item.kind, item.id];
  }

  // ---- windows and monitors

  private monitorJson(m: MonitorFixture | undefined | null): Json {
    return m ? wire(m) : null;
  }

  private currentMonitor(w: WindowFixture): MonitorFixture | null {
    let best: MonitorFixture | null = null;
    let area = 0;
    for (const m of this.fixtures.monitors) {
      const a = overlap(w, m);
      if (a > area) {
        best = m;
        area = a;
      }
    }
    return best;
  }

  // ---- menus

  private snapshot(m: MenuObj): MenuSnapshot {
    const s: MenuSnapshot = { kind: m.kind, id: m.id, text: m.text, enabled: m.enabled };
    if (m.kind === 'Check') s.checked = m.checked;
    if (m.kind === 'Predefined') s.item = m.item;
    if (m.kind === 'MenuItem' || m.kind === 'Check') s.accelerator = m.accelerator;
    if (m.kind === 'Menu' || m.kind === 'Submenu') s.items = m.items.map((i) => this.snapshot(i));
    return s;
  }

  private findItem(m: MenuObj, id: string): MenuObj | null {
    for (const i of m.items) {
      if (i.id === id) return i;
      const inner = this.findItem(i, id);
      if (inner) return inner;
    }
    return null;
  }

  private reaches(from: MenuObj, target: MenuObj): boolean {
    return from === target || from.items.some((i) => this.reaches(i, target));
  }

  private activate(item: MenuObj): void {
    if (!item.enabled || item.kind === 'Menu' || item.kind === 'Submenu' || item.kind === 'Predefined') return;
    if (item.kind === 'Check') item.checked = !item.checked;
    this.send(item.owner, item.handler, item.id);
  }

  private container(page: PageState, args: Args): MenuObj {
    const m = this.resource<MenuObj>(page, args, 'menu');
    if (m.kind !== str(args, 'kind')) fail(`resource not found: ${args.rid}`);
    return m;
  }

  private menuItems(page: PageState, args: Args, key = 'items'): MenuObj[] {
    return arr(args, key).map((v) => this.itemPair(page, v));
  }

  // ---- stores

  private parseStore(text: string): Map<string, Json> | null {
    try {
      const parsed = JSON.parse(text) as Json;
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) return new Map(Object.entries(parsed));
    } catch {
      // not JSON
    }
    return null;
  }

  /** What a store opens with: the file's object, or nothing when it is missing or unreadable. */
  private readStoreFile(path: string): Map<string, Json> {
    const text = this.fixtures.files[path];
    return (text === undefined ? null : this.parseStore(text)) ?? new Map();
  }

  private writeStore(s: StoreObj): void {
    if (s.timer) clearTimeout(s.timer);
    s.timer = null;
    this.fixtures.files[s.path] = JSON.stringify(Object.fromEntries(s.data), null, 2);
  }

  private changed(s: StoreObj): void {
    if (s.autoSave === false) return;
    if (s.timer) clearTimeout(s.timer);
    s.timer = setTimeout(() => this.writeStore(s), s.autoSave);
  }

  private storePath(args: Args): string {
    const path = str(args, 'path');
    if (path === '') fail('store path is empty');
    if (path.split(/[/\\]/).includes('..')) fail(`store path "${path}" must not contain ".."`);
    if (path.startsWith('/') || path.includes('\\') || path.split('/').includes('')) fail(`store path "${path}" is outside the app config folder`);
    return path;
  }

  // ---- event targets

  private target(args: Args, key: string): Target {
    const t = args[key];
    if (t === null || typeof t !== 'object' || Array.isArray(t) || typeof t.kind !== 'string') fail('invalid event target');
    if (t.kind === 'Any' || t.kind === 'App') return { kind: 'Any' };
    if (t.kind === 'AnyLabel' || t.kind === 'Window' || t.kind === 'Webview' || t.kind === 'WebviewWindow') {
      return typeof t.label === 'string' ? { kind: 'Label', label: t.label } : fail('invalid event target: missing label');
    }
    return fail(`invalid event target kind \`${t.kind}\``);
  }

  private eventName(args: Args, command: string): string {
    const name = str(args, 'event');
    return EVENT_NAME.test(name) ? name : fail(`invalid args \`event\` for command \`${command}\`: ${EVENT_NAME_RULE}`);
  }

  private dispatchEvent(event: string, payload: Json, to: Target | null): void {
    for (const [id, l] of [...this.listeners]) {
      if (l.event !== event) continue;
      // Sent to one window: the listeners living there that take everything, and those that
      // asked for sends to exactly that window.
      if (to && to.kind === 'Label') {
        const reached = l.target.kind === 'Any' ? l.page.label === to.label : l.target.label === to.label;
        if (!reached) continue;
      }
      this.send(l.page, l.handler, { event, id, payload });
    }
  }

  private buildHandlers(): Record<string, (page: PageState, args: Args) => unknown> {
    const h: Record<string, (page: PageState, args: Args) => unknown> = {};
    const win = (args: Args) => this.window(str(args, 'label'));
    const query = (name: string, read: (w: WindowFixture) => unknown) => {
      h[`plugin:window|${name}`] = (_p, a) => read(win(a));
    };

    // window
    h['plugin:window|get_all_windows'] = () => this.fixtures.windows.map((w) => w.label);
    query('scale_factor', (w) => w.scaleFactor);
    query('outer_position', (w) => w.position);
    query('inner_position', (w) => w.position);
    query('outer_size', (w) => w.size);
    query('inner_size', (w) => w.size);
    query('is_fullscreen', (w) => w.fullscreen);
    query('is_minimized', (w) => w.minimized);
    query('is_maximized', (w) => w.maximized);
    query('is_focused', (w) => w.focused);
    query('is_decorated', (w) => w.decorated);
    query('is_resizable', (w) => w.resizable);
    query('is_maximizable', (w) => w.maximizable);
    query('is_minimizable', (w) => w.minimizable);
    query('is_closable', (w) => w.closable);
    query('is_visible', (w) => w.visible);
    query('is_enabled', (w) => w.enabled);
    query('is_always_on_top', (w) => w.alwaysOnTop);
    query('title', (w) => w.title);
    query('theme', (w) => w.theme);
    query('activity_name', () => null);
    query('scene_identifier', () => null);
    query('current_monitor', (w) => this.monitorJson(this.currentMonitor(w)));
    query('primary_monitor', () => this.monitorJson(this.fixtures.monitors[0]));
    query('available_monitors', () => this.fixtures.monitors.map((m) => this.monitorJson(m)));
    query('cursor_position', () => this.fixtures.cursor);
    h['plugin:window|monitor_from_point'] = (_p, a) => {
      win(a);
      const point = { x: num(a, 'x'), y: num(a, 'y') };
      return this.monitorJson(this.fixtures.monitors.find((m) => contains(m, point)));
    };
    h['plugin:window|set_size'] = (_p, a) => {
      const w = win(a);
      const [width, height] = scaled(a.value, w.scaleFactor, 'width', 'height');
      if (width < 0 || height < 0) fail('invalid args: a size cannot be negative');
      w.size = { width, height };
    };
    h['plugin:window|set_position'] = (_p, a) => {
      const w = win(a);
      const [x, y] = scaled(a.value, w.scaleFactor, 'x', 'y');
      w.position = { x, y };
    };
    const flag = (name: string, set: (w: WindowFixture, v: boolean) => void) => {
      h[`plugin:window|${name}`] = (_p, a) => set(win(a), bool(a, 'value'));
    };
    flag('set_always_on_top', (w, v) => (w.alwaysOnTop = v));
    flag('set_ignore_cursor_events', (w, v) => (w.ignoreCursorEvents = v));
    flag('set_skip_taskbar', (w, v) => (w.skipTaskbar = v));
    const act = (name: string, run: (w: WindowFixture) => void) => {
      h[`plugin:window|${name}`] = (_p, a) => run(win(a));
    };
    act('show', (w) => {
      w.visible = true;
      w.minimized = false;
    });
    act('hide', (w) => (w.visible = false));
    act('close', (w) => (w.visible = false)); // closing only hides
    act('minimize', (w) => {
      if (!w.minimizable) fail(`window ${w.label} cannot be minimized`);
      w.minimized = true;
    });
    act('set_focus', (w) => {
      for (const other of this.fixtures.windows) other.focused = false;
      w.focused = true;
    });
    act('internal_toggle_maximize', (w) => {
      // Un-maximizing is always possible; maximizing only where the window allows it.
      if (!w.maximized && !(w.resizable && w.maximizable)) fail(`window ${w.label} cannot be maximized`);
      w.maximized = !w.maximized;
    });
    act('start_dragging', () => {});
    h['plugin:window|start_resize_dragging'] = (_p, a) => {
      const w = win(a);
      const d = str(a, 'value');
      if (!RESIZE_DIRECTIONS.has(d)) fail(`invalid args: unknown resize direction ${d}`);
      if (!w.resizable) fail(`window ${w.label} is not resizable`);
    };

    // webview: one per window, under the window's label
    h['plugin:webview|get_all_webviews'] = () => this.fixtures.windows.map((w) => ({ label: w.label, windowLabel: w.label }));
    const view = (args: Args) => {
      const label = str(args, 'label');
      return this.fixtures.windows.find((x) => x.label === label) ?? fail(`webview not found: ${label}`);
    };
    h['plugin:webview|webview_position'] = (_p, a) => (view(a), { x: 0, y: 0 });
    h['plugin:webview|webview_size'] = (_p, a) => view(a).size;
    h['plugin:webview|internal_toggle_devtools'] = (_p, a) => fail(`development tools are not available in window ${view(a).label}`);
    // Pages never make windows: only the configured ones exist, from the start.
    h['plugin:webview|create_webview_window'] = (_p, a) => {
      const o = optObj(a, 'options') ?? fail('invalid args `options` for command `create_webview_window`');
      const label = typeof o.label === 'string' ? o.label : '';
      const w = this.fixtures.windows.find((x) => x.label === label);
      if (!w) fail(`creating windows is not supported: \`${label}\` is not a configured window`);
      const url = typeof o.url === 'string' ? o.url : '';
      if (!isLocalPageUrl(url)) fail(`creating windows is not supported: \`${url}\` is not on the local origin`);
      return fail(`a window labelled \`${label}\` already exists`);
    };

    // event
    h['plugin:event|listen'] = (page, a) => {
      const event = this.eventName(a, 'listen');
      const target = a.target === undefined ? ({ kind: 'Any' } as Target) : this.target(a, 'target');
      const handler = int(a, 'handler');
      const id = ++this.eventSerial;
      this.listeners.set(id, { page, event, target, handler });
      return id;
    };
    h['plugin:event|unlisten'] = (page, a) => {
      this.eventName(a, 'unlisten');
      const id = int(a, 'eventId');
      if (this.listeners.get(id)?.page === page) this.listeners.delete(id);
    };
    h['plugin:event|emit'] = (_p, a) => this.dispatchEvent(this.eventName(a, 'emit'), a.payload ?? null, null);
    h['plugin:event|emit_to'] = (_p, a) => {
      const target = this.target(a, 'target');
      this.dispatchEvent(this.eventName(a, 'emit_to'), a.payload ?? null, target.kind === 'Any' ? null : target);
    };

    // app
    const app = this.fixtures.app;
    h['plugin:app|name'] = () => app.name;
    h['plugin:app|version'] = () => app.version;
    h['plugin:app|identifier'] = () => app.identifier;
    h['plugin:app|shell_version'] = () => app.shellVersion;
    h['plugin:app|bundle_type'] = () => null;
    h['plugin:app|supports_multiple_windows'] = () => true;
    h['plugin:app|register_listener'] = (_p, a) => (str(a, 'event'), null);
    h['plugin:app|remove_listener'] = (_p, a) => (str(a, 'event'), null);
    h['plugin:app|default_window_icon'] = (page) => {
      const icon = this.fixtures.defaultWindowIcon;
      return icon ? this.addResource(page, this.image(icon)) : null;
    };

    // image
    h['plugin:image|new'] = (page, a) => {
      const rgba = bytes(a, 'rgba');
      const width = int(a, 'width');
      const height = int(a, 'height');
      if (width <= 0 || height <= 0 || rgba.length !== width * height * 4) fail('invalid args: rgba does not hold width × height pixels');
      return this.addResource(page, { type: 'image', width, height, rgba } satisfies ImageObj);
    };
    h['plugin:image|from_bytes'] = (page, a) => this.addResource(page, this.decode(bytes(a, 'bytes')));
    h['plugin:image|from_path'] = (page, a) => {
      const path = str(a, 'path');
      const file = this.fixtures.imageFiles[path] ?? fail(`failed to read image ${path}`);
      return this.addResource(page, this.image(file));
    };
    h['plugin:image|rgba'] = (page, a) => this.resource<ImageObj>(page, a, 'image').rgba;
    h['plugin:image|size'] = (page, a) => {
      const i = this.resource<ImageObj>(page, a, 'image');
      return { width: i.width, height: i.height };
    };

    // path
    const dir = (name: string) => this.fixtures.dirs[name] ?? fail(`unknown directory ${name}`);
    h['plugin:path|resolve_directory'] = (_p, a) => {
      const base = dir(str(a, 'directory'));
      const sub = optStr(a, 'path');
      if (sub === null || sub === '') return base;
      if (sub.startsWith('/')) fail(`path "${sub}" must be relative to the folder`);
      if (sub.split('/').includes('..')) fail(`path "${sub}" must not contain ".."`);
      return joinPaths([base, sub]);
    };
    const strings = (a: Args) => arr(a, 'paths').map((p) => (typeof p === 'string' ? p : fail('invalid args: `paths` must hold strings')));
    h['plugin:path|resolve'] = (_p, a) => {
      let out = this.fixtures.dirs.Home ?? '/';
      for (const p of strings(a)) out = p.startsWith('/') ? p : `${out}/${p}`;
      return normalizePath(out);
    };
    h['plugin:path|normalize'] = (_p, a) => normalizePath(str(a, 'path'));
    h['plugin:path|join'] = (_p, a) => joinPaths(strings(a));
    h['plugin:path|dirname'] = (_p, a) => dirnamePath(str(a, 'path'));
    h['plugin:path|extname'] = (_p, a) => extnamePath(str(a, 'path'));
    h['plugin:path|basename'] = (_p, a) => basenamePath(str(a, 'path'), optStr(a, 'ext') ?? undefined);
    h['plugin:path|is_absolute'] = (_p, a) => str(a, 'path').startsWith('/');

    // resources
    h['plugin:resources|close'] = (page, a) => {
      const rid = int(a, 'rid');
      if (!page.resources.delete(rid)) fail(`resource id ${rid} is invalid`);
    };

    // store
    h['plugin:store|load'] = (page, a) => {
      const path = this.storePath(a);
      let s = this.stores.get(path);
      if (!s) {
        const options = optObj(a, 'options') ?? {};
        const defaults = optObj(options, 'defaults') ?? {};
        const auto = options.autoSave;
        const autoSave = auto === false ? false : typeof auto === 'number' && auto >= 0 ? auto : 100;
        const data = new Map<string, Json>(Object.entries(defaults));
        for (const [k, v] of this.readStoreFile(path)) data.set(k, v);
        s = { type: 'store', path, data, defaults, autoSave, timer: null };
        this.stores.set(path, s);
      }
      return this.addResource(page, s);
    };
    h['plugin:store|get_store'] = (page, a) => {
      const s = this.stores.get(str(a, 'path'));
      return s ? this.addResource(page, s) : null;
    };
    const store = (page: PageState, a: Args) => {
      const rid = int(a, 'rid');
      const s = page.resources.get(rid) as StoreObj | undefined;
      return s && s.type === 'store' ? s : fail(`store ${rid} is not open in this window`);
    };
    h['plugin:store|get'] = (page, a) => {
      const s = store(page, a);
      const key = str(a, 'key');
      return s.data.has(key) ? [s.data.get(key) as Json, true] : [null, false];
    };
    h['plugin:store|set'] = (page, a) => {
      const s = store(page, a);
      s.data.set(str(a, 'key'), a.value ?? null);
      this.changed(s);
    };
    h['plugin:store|has'] = (page, a) => store(page, a).data.has(str(a, 'key'));
    h['plugin:store|delete'] = (page, a) => {
      const s = store(page, a);
      const existed = s.data.delete(str(a, 'key'));
      if (existed) this.changed(s);
      return existed;
    };
    h['plugin:store|clear'] = (page, a) => {
      const s = store(page, a);
      s.data.clear();
      this.changed(s);
    };
    h['plugin:store|reset'] = (page, a) => {
      const s = store(page, a);
      s.data = new Map(Object.entries(s.defaults));
      this.changed(s);
    };
    h['plugin:store|reload'] = (page, a) => {
      const s = store(page, a);
      const text = this.fixtures.files[s.path];
      if (text === undefined) return;
      const data = this.parseStore(text);
      // A damaged file must not wipe what the store holds.
      s.data = data ?? fail(`store file ${s.path} is damaged; nothing was reloaded`);
    };
    h['plugin:store|save'] = (page, a) => this.writeStore(store(page, a));
    h['plugin:store|keys'] = (page, a) => [...store(page, a).data.keys()];
    h['plugin:store|values'] = (page, a) => [...store(page, a).data.values()];
    h['plugin:store|entries'] = (page, a) => [...store(page, a).data.entries()];
    h['plugin:store|length'] = (page, a) => store(page, a).data.size;

    // autostart
    h['plugin:autostart|enable'] = () => void (this.fixtures.autostart = true);
    h['plugin:autostart|disable'] = () => {
      if (!this.fixtures.autostart) fail('launch at login is not enabled');
      this.fixtures.autostart = false;
    };
    h['plugin:autostart|is_enabled'] = () => this.fixtures.autostart;

    // process
    h['plugin:process|exit'] = (_p, a) => {
      const code = a.code === undefined ? 0 : int(a, 'code');
      this.saveAll();
      this.exitCode = code;
      this.onExit(code);
    };
    h['plugin:process|restart'] = () => {
      this.saveAll();
      this.restarts += 1;
    };

    this.menuHandlers(h);
    this.trayHandlers(h);
    return h;
  }

  private image(f: ImageFixture): ImageObj {
    return { type: 'image', width: f.width, height: f.height, rgba: f.rgba ?? new Array(f.width * f.height * 4).fill(0) };
  }

  /** Reads the size from a PNG header; pixels are not decoded. */
  private decode(data: number[]): ImageObj {
    const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    if (data.length < 24 || png.some((b, i) => data[i] !== b)) fail('unsupported image format');
    const be = (o: number) => ((data[o] << 24) | (data[o + 1] << 16) | (data[o + 2] << 8) | data[o + 3]) >>> 0;
    const width = be(16);
    const height = be(20);
    if (width === 0 || height === 0 || width * height > 1 << 24) fail('unsupported image format');
    return this.image({ width, height });
  }

  private menuHandlers(h: Record<string, (page: PageState, args: Args) => unknown>): void {
    h['plugin:menu|new'] = (page, a) => {
      const kind = str(a, 'kind');
      if (!ITEM_KINDS.has(kind)) fail(`invalid args: unknown item kind ${kind}`);
      const o = optObj(a, 'options') ?? {};
      const handler = a.handler === undefined || a.handler === null ? null : int(a, 'handler');
      const item: MenuObj = {
        type: 'menu',
        kind,
        id: optStr(o, 'id') ?? `item-${++this.itemSerial}`,
        text: optStr(o, 'text') ?? '',
        enabled: o.enabled === undefined ? true : bool(o, 'enabled'),
        checked: kind === 'Check' && o.checked !== undefined ? bool(o, 'checked') : false,
        accelerator: optStr(o, 'accelerator'),
        icon: null,
        item: kind === 'Predefined' ? (o.item ?? fail('invalid args: a predefined item needs `item`')) : null,
        items: kind === 'Menu' || kind === 'Submenu' ? (o.items === undefined ? [] : this.menuItems(page, o)) : [],
        owner: page,
        handler,
      };
      return [this.addResource(page, item), item.id];
    };
    h['plugin:menu|create_default'] = (page) => {
      const item: MenuObj = {
        type: 'menu', kind: 'Menu', id: `item-${++this.itemSerial}`, text: '', enabled: true, checked: false,
        accelerator: null, icon: null, item: null, items: [], owner: page, handler: null,
      };
      return [this.addResource(page, item), item.id];
    };
    const listOf = (page: PageState, a: Args) => {
      const m = this.container(page, a);
      if (m.kind !== 'Menu' && m.kind !== 'Submenu') fail(`resource not found: ${a.rid}`);
      return m;
    };
    // Items that may go in: none may hold the menu itself.
    const addable = (page: PageState, a: Args, m: MenuObj) => {
      const items = this.menuItems(page, a);
      if (items.some((i) => this.reaches(i, m))) fail('a menu cannot contain itself');
      return items;
    };
    h['plugin:menu|append'] = (page, a) => {
      const m = listOf(page, a);
      m.items.push(...addable(page, a, m));
    };
    h['plugin:menu|prepend'] = (page, a) => {
      const m = listOf(page, a);
      m.items.unshift(...addable(page, a, m));
    };
    h['plugin:menu|insert'] = (page, a) => {
      const m = listOf(page, a);
      const at = int(a, 'position');
      if (at < 0 || at > m.items.length) fail(`position ${at} is out of range`);
      m.items.splice(at, 0, ...addable(page, a, m));
    };
    h['plugin:menu|remove'] = (page, a) => {
      const m = listOf(page, a);
      const item = this.itemPair(page, a.item ?? null);
      const i = m.items.indexOf(item);
      if (i >= 0) m.items.splice(i, 1);
    };
    h['plugin:menu|remove_at'] = (page, a) => {
      const m = listOf(page, a);
      const at = int(a, 'position');
      const [removed] = at >= 0 ? m.items.splice(at, 1) : [];
      return removed ? this.itemTriple(page, removed) : null;
    };
    h['plugin:menu|items'] = (page, a) => listOf(page, a).items.map((i) => this.itemTriple(page, i));
    h['plugin:menu|get'] = (page, a) => {
      const found = this.findItem(listOf(page, a), str(a, 'id'));
      return found ? this.itemTriple(page, found) : null;
    };
    h['plugin:menu|popup'] = async (page, a) => {
      const m = listOf(page, a);
      const label = optStr(a, 'window') ?? page.label;
      this.window(label);
      const snapshot = this.snapshot(m);
      this.popups.push({ label, menu: snapshot });
      const choice = await this.onPopup(snapshot, label);
      const item = choice === null ? null : this.findItem(m, choice);
      if (item) this.activate(item);
    };
    h['plugin:menu|text'] = (page, a) => this.container(page, a).text;
    h['plugin:menu|set_text'] = (page, a) => void (this.container(page, a).text = str(a, 'text'));
    h['plugin:menu|is_enabled'] = (page, a) => this.container(page, a).enabled;
    h['plugin:menu|set_enabled'] = (page, a) => void (this.container(page, a).enabled = bool(a, 'enabled'));
    const check = (page: PageState, a: Args) => {
      const m = this.container(page, a);
      return m.kind === 'Check' ? m : fail(`resource not found: ${a.rid}`);
    };
    h['plugin:menu|is_checked'] = (page, a) => check(page, a).checked;
    h['plugin:menu|set_checked'] = (page, a) => void (check(page, a).checked = bool(a, 'checked'));
    h['plugin:menu|set_accelerator'] = (page, a) => {
      const m = this.container(page, a);
      if (m.kind !== 'MenuItem' && m.kind !== 'Check') fail(`${m.kind} items have no accelerator`);
      m.accelerator = optStr(a, 'accelerator');
    };
    h['plugin:menu|set_icon'] = (page, a) => void (this.container(page, a).icon = this.imageArg(page, a, 'icon'));
    // No menu bars or macOS menus on the desktop: refused, as the shell does.
    for (const name of ['set_as_app_menu', 'set_as_window_menu']) {
      h[`plugin:menu|${name}`] = (page, a) => {
        this.resource<MenuObj>(page, a, 'menu');
        fail('menu bars are not available on this desktop');
      };
    }
    for (const name of ['set_as_windows_menu_for_nsapp', 'set_as_help_menu_for_nsapp']) {
      h[`plugin:menu|${name}`] = (page, a) => {
        this.resource<MenuObj>(page, a, 'menu');
        fail(`\`${name}\` is only available on macOS`);
      };
    }
  }

  private trayHandlers(h: Record<string, (page: PageState, args: Args) => unknown>): void {
    const menuArg = (page: PageState, a: Args, key: string): MenuObj | null => {
      if (a[key] === undefined || a[key] === null) return null;
      const m = this.itemPair(page, a[key]);
      return m.kind === 'Menu' || m.kind === 'Submenu' ? m : fail('invalid args: a tray menu must be a menu');
    };
    h['plugin:tray|new'] = (page, a) => {
      const o = optObj(a, 'options') ?? {};
      const id = optStr(o, 'id') ?? `tray-${this.trays.size + 1}`;
      let t = this.trays.get(id);
      if (!t) {
        t = {
          type: 'tray',
          id,
          icon: this.imageArg(page, o, 'icon'),
          menu: menuArg(page, o, 'menu'),
          tooltip: optStr(o, 'tooltip'),
          title: optStr(o, 'title'),
          visible: true,
          showMenuOnLeftClick: o.showMenuOnLeftClick === undefined ? true : bool(o, 'showMenuOnLeftClick'),
          asTemplate: false,
          tempDirPath: null,
          owner: page,
          handler: a.handler === undefined || a.handler === null ? null : int(a, 'handler'),
          told: new WeakSet(),
        };
        this.trays.set(id, t);
      }
      return [this.trayRid(page, t), id];
    };
    h['plugin:tray|get_by_id'] = (page, a) => {
      const t = this.trays.get(str(a, 'id'));
      return t ? this.trayRid(page, t) : null;
    };
    h['plugin:tray|remove_by_id'] = (_p, a) => {
      const t = this.trays.get(str(a, 'id'));
      if (t) t.removed = true;
      this.trays.delete(str(a, 'id'));
    };
    const tray = (page: PageState, a: Args) => {
      const t = this.resource<TrayObj>(page, a, 'tray');
      return t.removed ? fail(`tray icon \`${t.id}\` was removed`) : t;
    };
    h['plugin:tray|set_icon'] = (page, a) => void (tray(page, a).icon = this.imageArg(page, a, 'icon'));
    h['plugin:tray|set_menu'] = (page, a) => void (tray(page, a).menu = menuArg(page, a, 'menu'));
    h['plugin:tray|set_tooltip'] = (page, a) => void (tray(page, a).tooltip = optStr(a, 'tooltip'));
    h['plugin:tray|set_title'] = (page, a) => void (tray(page, a).title = optStr(a, 'title'));
    h['plugin:tray|set_visible'] = (page, a) => void (tray(page, a).visible = bool(a, 'visible'));
    h['plugin:tray|set_show_menu_on_left_click'] = (page, a) => void (tray(page, a).showMenuOnLeftClick = bool(a, 'onLeft'));
    h['plugin:tray|set_icon_as_template'] = (page, a) => void (tray(page, a).asTemplate = bool(a, 'asTemplate'));
    h['plugin:tray|set_icon_with_as_template'] = (page, a) => {
      const t = tray(page, a);
      t.icon = this.imageArg(page, a, 'icon');
      t.asTemplate = bool(a, 'asTemplate');
    };
    h['plugin:tray|set_temp_dir_path'] = (page, a) => {
      const t = tray(page, a);
      const path = optStr(a, 'path');
      if (path !== null && !path.startsWith('/')) fail('invalid args `path`: the icon folder must be an absolute path');
      t.tempDirPath = path;
    };
  }
}

export function createStandinShell(options: StandinOptions = {}): StandinShell {
  return new StandinShell(options);
}
