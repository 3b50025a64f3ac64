// A stand-in of the desktop shell for tests: one model of windows, monitors, cursor, store, event
// bus, menus and tray, shared by every page connected to it. It answers the granted commands with the
// shapes of docs/bridge.md and refuses the others with the shell's texts. This file is the core
// (pages, the permission check, faults, resources); each shell plugin's commands live in
// plugins/<plugin>.ts, as on the native side.

import { fail, int, wire } from './args';
import { defaultFixtures, type ShellFixtures, type WindowFixture } from './fixtures';
import type { Args, Deliver, Handlers, Json, Listener, LogEntry, MenuSnapshot, PageConnection, PageState, StandinHost, StoreObj, TraySnapshot, TrayObj } from './model';
import { checkPageCommand } from './permissions';
import { appPlugin } from './plugins/app';
import { autostartPlugin } from './plugins/autostart';
import { eventPlugin } from './plugins/event';
import { imagePlugin } from './plugins/image';
import { activate, findItem, menuPlugin, snapshot } from './plugins/menu';
import { pathPlugin } from './plugins/path';
import { processPlugin } from './plugins/process';
import { resourcesPlugin } from './plugins/resources';
import { storePlugin, writeStore } from './plugins/store';
import { trayPlugin } from './plugins/tray';
import { webviewPlugin } from './plugins/webview';
import { windowPlugin } from './plugins/window';
import { dispatchEvent } from './plugins/event';
import { TRAY_HOSTED_EVENT } from './plugins/tray';

export type { Json, LogEntry, Deliver, PageConnection, MenuSnapshot, TraySnapshot } from './model';

// The shell's plugins by name, in the order their commands were written.
const plugins: Record<string, (host: StandinHost, h: Handlers) => void> = {
  window: windowPlugin,
  webview: webviewPlugin,
  event: eventPlugin,
  app: appPlugin,
  image: imagePlugin,
  path: pathPlugin,
  resources: resourcesPlugin,
  store: storePlugin,
  autostart: autostartPlugin,
  process: processPlugin,
  menu: menuPlugin,
  tray: trayPlugin,
};

export interface StandinOptions {
  fixtures?: Partial<ShellFixtures>;
}

export class StandinShell implements StandinHost {
  readonly fixtures: ShellFixtures;
  readonly log: LogEntry[] = [];
  exitCode: number | null = null;
  restarts = 0;
  /** Called when a page pops a menu up; answers the id of the item the user chooses, or null. */
  onPopup: (menu: MenuSnapshot, label: string) => string | null | Promise<string | null> = () => null;
  onExit: (code: number) => void = () => {};
  readonly popups: { label: string; menu: MenuSnapshot }[] = [];

  /** The shared model the plugins work on. */
  readonly listeners = new Map<number, Listener>();
  readonly stores = new Map<string, StoreObj>();
  readonly trays = new Map<string, TrayObj>();

  private pageSerial = 0;
  private readonly handlers: Handlers = {};

  constructor(options: StandinOptions = {}) {
    this.fixtures = { ...defaultFixtures(), ...options.fixtures };
    for (const install of Object.values(plugins)) install(this, this.handlers);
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
      menu: t.menu ? snapshot(t.menu) : null,
      tooltip: t.tooltip,
      title: t.title,
      visible: t.visible,
      showMenuOnLeftClick: t.showMenuOnLeftClick,
    };
  }

  /** The user picks an item of a tray's menu; its action goes to the page that made the item. */
  chooseTrayItem(trayId: string, itemId: string): boolean {
    const menu = this.trays.get(trayId)?.menu;
    const item = menu ? findItem(menu, itemId) : null;
    if (!item) return false;
    activate(this, item);
    return true;
  }

  /** A tray comes to the desktop or goes: every page is told for every icon, as the shell tells them. */
  setTrayHosted(hosted: boolean): void {
    this.fixtures.trayHosted = hosted;
    for (const t of this.trays.values()) dispatchEvent(this, TRAY_HOSTED_EVENT, { id: t.id, hosted }, null);
  }

  /** The program is started again while it runs: the shell shows and focuses "main" and tells its page. */
  startAgain(): void {
    const main = this.fixtures.windows[0];
    if (!main) return;
    main.visible = true;
    main.minimized = false;
    for (const other of this.fixtures.windows) other.focused = other === main;
    dispatchEvent(this, 'purrbox-started-again', {}, { kind: 'Label', label: main.label });
  }

  /** The desktop could not open a web address the page of `label` asked for, as the shell tells it. */
  failWebAddress(label: string, url: string, error = 'No application is registered as handling this file'): void {
    dispatchEvent(this, 'purrbox-open-failed', { url, error }, { kind: 'Label', label });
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
    for (const s of this.stores.values()) writeStore(this, s);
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

  send(page: PageState, callback: number | null, payload: Json): void {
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
      if (!Object.hasOwn(plugins, plugin)) fail(`plugin ${plugin} not found`);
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


  addResource(page: PageState, object: object): number {
    for (const [rid, o] of page.resources) if (o === object) return rid;
    const rid = page.nextRid++;
    page.resources.set(rid, object);
    return rid;
  }

  resource<T extends { type: string }>(page: PageState, args: Args, type: T['type'], key = 'rid'): T {
    const rid = int(args, key);
    const o = page.resources.get(rid) as T | undefined;
    return o && o.type === type ? o : fail(`resource not found: ${rid}`);
  }
}

export function createStandinShell(options: StandinOptions = {}): StandinShell {
  return new StandinShell(options);
}
