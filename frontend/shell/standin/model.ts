// The stand-in's objects: what the commands answer, what pages hold, and the host that the plugins
// (plugins/<plugin>.ts, one per shell plugin) work on.

import type { ImageFixture, ShellFixtures, WindowFixture } from './fixtures';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type Args = Record<string, Json>;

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


export interface PageState {
  serial: number;
  label: string;
  local: boolean;
  deliver: Deliver;
  alive: boolean;
  nextRid: number;
  resources: Map<number, object>;
}

export interface ImageObj {
  type: 'image';
  width: number;
  height: number;
  rgba: number[];
}

export interface MenuObj {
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

export interface TrayObj {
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

export interface StoreObj {
  type: 'store';
  path: string;
  data: Map<string, Json>;
  defaults: Record<string, Json>;
  autoSave: number | false;
  timer: ReturnType<typeof setTimeout> | null;
}

export interface Listener {
  page: PageState;
  event: string;
  target: Target;
  handler: number;
}

export type Target = { kind: 'Any' } | { kind: 'Label'; label: string };

export type Handler = (page: PageState, args: Args) => unknown;
export type Handlers = Record<string, Handler>;

/** What the core of the stand-in offers its plugins: the shared model, pages and resources. */
export interface StandinHost {
  readonly fixtures: ShellFixtures;
  readonly listeners: Map<number, Listener>;
  readonly stores: Map<string, StoreObj>;
  readonly trays: Map<string, TrayObj>;
  readonly popups: { label: string; menu: MenuSnapshot }[];
  onPopup: (menu: MenuSnapshot, label: string) => string | null | Promise<string | null>;
  onExit: (code: number) => void;
  exitCode: number | null;
  restarts: number;
  window(label: string): WindowFixture;
  send(page: PageState, callback: number | null, payload: Json): void;
  addResource(page: PageState, object: object): number;
  resource<T extends { type: string }>(page: PageState, args: Args, type: T['type'], key?: string): T;
  saveAll(): void;
}
