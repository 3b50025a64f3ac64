// A small in-memory shell for the pet units: one store and one event bus
// shared by the pages, the window commands the pet code sends, menus and the
// tray. Every command is logged; any command can be made to fail.

import type { ShellGlobal } from '../shellPort';

export interface LoggedCall {
  label: string;
  cmd: string;
  args: Record<string, unknown>;
}

interface MenuItem {
  rid: number;
  kind: string;
  options: Record<string, unknown>;
  handler?: number;
  page: FakePage;
}

interface FakePage {
  label: string;
  callbacks: Map<number, (payload: unknown) => void>;
  global: ShellGlobal;
}

export interface Monitor {
  name: string | null;
  scaleFactor: number;
  position: { x: number; y: number };
  size: { width: number; height: number };
  workArea: { position: { x: number; y: number }; size: { width: number; height: number } };
}

export function makeMonitor(x: number, y: number, width: number, height: number, scaleFactor = 1): Monitor {
  return {
    name: 'screen',
    scaleFactor,
    position: { x, y },
    size: { width, height },
    workArea: { position: { x, y }, size: { width, height } },
  };
}

export function createFakeShell() {
  const log: LoggedCall[] = [];
  const store = new Map<string, unknown>();
  let savedFile: string | undefined;
  const listeners = new Map<number, { event: string; page: FakePage; cb: number }>();
  const resources = new Map<number, MenuItem | { kind: 'store' | 'image' | 'tray' }>();
  let nextId = 1;
  const failures = new Map<string, string>();
  /** Time a command takes to answer after it has acted. */
  const lags = new Map<string, number>();
  const windows: Record<string, { x: number; y: number; width: number; height: number; visible: boolean }> = {
    main: { x: 100, y: 100, width: 320, height: 320, visible: true },
    preference: { x: 50, y: 50, width: 860, height: 620, visible: false },
  };
  const state = {
    monitor: makeMonitor(0, 0, 1920, 1080) as Monitor | null,
    defaultIcon: true,
    iconFiles: [] as string[],
    tray: undefined as undefined | { rid: number; options: Record<string, unknown>; menu?: number; visible: boolean; tooltip?: string; icon?: unknown },
    /** Chosen item id to deliver during the next popup. */
    popupChoice: undefined as string | undefined,
    delay: 0,
  };
  const pages: FakePage[] = [];

  const tick = () =>
    state.delay > 0 ? new Promise<void>((r) => setTimeout(r, state.delay)) : Promise.resolve();

  function deliver(page: FakePage, cb: number, payload: unknown) {
    page.callbacks.get(cb)?.(payload);
  }

  function findItem(menuRid: number, id: string): MenuItem | undefined {
    const menu = resources.get(menuRid) as MenuItem | undefined;
    if (!menu) return undefined;
    for (const [rid] of (menu.options.items as [number, string][]) ?? []) {
      const item = resources.get(rid) as MenuItem | undefined;
      if (!item) continue;
      if (item.options.id === id) return item;
      if (item.kind === 'Submenu') {
        const inner = findItem(rid, id);
        if (inner) return inner;
      }
    }
    return undefined;
  }

  async function handle(page: FakePage, cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const [plugin, name] = cmd.replace(/^plugin:/, '').split('|');
    const win = windows[String(args.label)];
    switch (`${plugin}|${name}`) {
      case 'store|load': {
        const rid = nextId++;
        resources.set(rid, { kind: 'store' });
        return rid;
      }
      case 'store|get':
        return store.has(String(args.key)) ? [structuredClone(store.get(String(args.key))), true] : [null, false];
      case 'store|set':
        store.set(String(args.key), structuredClone(args.value));
        return null;
      case 'store|save':
        savedFile = JSON.stringify(Object.fromEntries(store), null, 2);
        return null;
      case 'event|listen': {
        const id = nextId++;
        listeners.set(id, { event: String(args.event), page, cb: Number(args.handler) });
        return id;
      }
      case 'event|unlisten':
        listeners.delete(Number(args.eventId));
        return null;
      case 'event|emit':
      case 'event|emit_to':
        for (const [id, l] of listeners) {
          if (l.event !== args.event) continue;
          const target = args.target as { kind: string; label?: string } | undefined;
          if (target?.kind === 'AnyLabel' && target.label !== l.page.label) continue;
          deliver(l.page, l.cb, { event: args.event, id, payload: structuredClone(args.payload) });
        }
        return null;
      case 'window|get_all_windows':
        return Object.keys(windows);
      case 'window|outer_position':
        return { x: win.x, y: win.y };
      case 'window|outer_size':
        return { width: win.width, height: win.height };
      case 'window|current_monitor':
        return state.monitor;
      case 'window|set_size': {
        const v = args.value as { Logical: { width: number; height: number } };
        const f = state.monitor?.scaleFactor ?? 1;
        win.width = Math.round(v.Logical.width * f);
        win.height = Math.round(v.Logical.height * f);
        return null;
      }
      case 'window|set_position': {
        const v = args.value as { Physical?: { x: number; y: number }; Logical?: { x: number; y: number } };
        const f = state.monitor?.scaleFactor ?? 1;
        if (v.Physical) Object.assign(win, v.Physical);
        else if (v.Logical) Object.assign(win, { x: v.Logical.x * f, y: v.Logical.y * f });
        return null;
      }
      case 'window|show':
        win.visible = true;
        return null;
      case 'window|hide':
        win.visible = false;
        return null;
      case 'window|set_always_on_top':
      case 'window|set_ignore_cursor_events':
      case 'window|set_skip_taskbar':
      case 'window|set_focus':
        return null;
      case 'app|name':
        return 'PurrBox';
      case 'app|version':
        return '0.6.0';
      case 'app|default_window_icon': {
        if (!state.defaultIcon) return null;
        const rid = nextId++;
        resources.set(rid, { kind: 'image' });
        return rid;
      }
      case 'path|resolve_directory':
        return `/res/${String(args.path)}`;
      case 'image|from_path': {
        if (!state.iconFiles.includes(String(args.path))) throw new Error('no such file');
        const rid = nextId++;
        resources.set(rid, { kind: 'image' });
        return rid;
      }
      case 'menu|new': {
        const rid = nextId++;
        resources.set(rid, {
          rid,
          kind: String(args.kind),
          options: args.options as Record<string, unknown>,
          handler: args.handler as number | undefined,
          page,
        });
        return [rid, (args.options as { id?: string }).id ?? `m${rid}`];
      }
      case 'menu|popup': {
        const choice = state.popupChoice;
        state.popupChoice = undefined;
        if (choice) {
          const item = findItem(Number(args.rid), choice);
          if (item?.handler !== undefined) deliver(item.page, item.handler, choice);
        }
        return null;
      }
      case 'resources|close':
        resources.delete(Number(args.rid));
        return null;
      case 'tray|get_by_id':
        return state.tray && state.tray.options.id === args.id ? state.tray.rid : null;
      case 'tray|new': {
        if (state.tray && state.tray.options.id === (args.options as { id: string }).id) return [state.tray.rid, state.tray.options.id];
        const options = args.options as Record<string, unknown>;
        const rid = nextId++;
        state.tray = { rid, options, menu: (options.menu as [number, string])[0], visible: true, tooltip: options.tooltip as string };
        return [rid, options.id];
      }
      case 'tray|set_menu':
        state.tray!.menu = (args.menu as [number, string])[0];
        return null;
      case 'tray|set_visible':
        state.tray!.visible = Boolean(args.visible);
        return null;
      case 'tray|set_tooltip':
        state.tray!.tooltip = String(args.tooltip);
        return null;
      case 'tray|set_icon':
        state.tray!.icon = args.icon;
        return null;
      case 'process|exit':
        return null;
      default:
        throw new Error(`Command ${cmd} not found`);
    }
  }

  function page(label: string): ShellGlobal {
    const existing = pages.find((p) => p.label === label);
    if (existing) return existing.global;
    let nextCb = 1;
    const p: FakePage = {
      label,
      callbacks: new Map(),
      global: undefined as unknown as ShellGlobal,
    };
    p.global = {
      label,
      async invoke(cmd, args = {}) {
        const a = args as Record<string, unknown>;
        log.push({ label, cmd, args: structuredClone(a) });
        await tick();
        const failure = failures.get(cmd);
        if (failure !== undefined) throw new Error(failure);
        const answer = await handle(p, cmd, a);
        const lag = lags.get(cmd);
        if (lag) await new Promise((r) => setTimeout(r, lag));
        return answer;
      },
      transformCallback(cb) {
        const id = nextCb++;
        p.callbacks.set(id, cb);
        return id;
      },
      unregisterCallback(id) {
        p.callbacks.delete(id);
      },
    };
    pages.push(p);
    return p.global;
  }

  /** Live items of a menu, as text, id, checked and sub-items. */
  function menuShape(rid: number): unknown[] {
    const menu = resources.get(rid) as MenuItem;
    return (menu.options.items as [number, string][]).map(([r]) => {
      const item = resources.get(r) as MenuItem | undefined;
      if (!item) return 'freed';
      if (item.kind === 'Predefined') return '---';
      if (item.kind === 'Submenu') return { text: item.options.text, items: menuShape(r) };
      const shape: Record<string, unknown> = { id: item.options.id, text: item.options.text };
      if (item.kind === 'Check') shape.checked = item.options.checked;
      return shape;
    });
  }

  return {
    page,
    log,
    store,
    windows,
    state,
    resources,
    listeners,
    fail(cmd: string, message = 'injected failure') {
      failures.set(cmd, message);
    },
    lag(cmd: string, ms: number) {
      lags.set(cmd, ms);
    },
    heal(cmd: string) {
      failures.delete(cmd);
    },
    savedFile: () => savedFile,
    menuShape,
    calls: (cmd: string, label?: string) =>
      log.filter((c) => c.cmd === cmd && (label === undefined || c.label === label)),
    menuResourceCount: () => [...resources.values()].filter((r) => 'options' in r).length,
  };
}

export type FakeShell = ReturnType<typeof createFakeShell>;
