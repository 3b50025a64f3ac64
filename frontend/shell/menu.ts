// Native menus: items made in the shell, each with a channel that brings its action back here.

import { Channel, Resource, invoke } from './core';
import { positionToWire, type Position } from './dpi';
import { imageRid, type Image } from './image';

export type ItemKind = 'Menu' | 'Submenu' | 'MenuItem' | 'Check' | 'Predefined';

export type PredefinedItem =
  | 'Separator'
  | 'Copy'
  | 'Cut'
  | 'Paste'
  | 'SelectAll'
  | 'Undo'
  | 'Redo'
  | 'Minimize'
  | 'Maximize'
  | 'Fullscreen'
  | 'Hide'
  | 'HideOthers'
  | 'ShowAll'
  | 'CloseWindow'
  | 'Quit'
  | { About: Record<string, unknown> | null };

type WireItem = [number, ItemKind, string];

/** Anything that can sit in a menu. */
export type MenuItemLike = MenuItem | CheckMenuItem | PredefinedMenuItem | Submenu;

function pair(item: { rid: number; kind: ItemKind }): [number, ItemKind] {
  return [item.rid, item.kind];
}

function fromWire(item: WireItem | null): MenuItemLike | null {
  if (!item) return null;
  const [rid, kind, id] = item;
  switch (kind) {
    case 'MenuItem':
      return new MenuItem(rid, id);
    case 'Check':
      return new CheckMenuItem(rid, id);
    case 'Predefined':
      return new PredefinedMenuItem(rid, id);
    case 'Submenu':
      return new Submenu(rid, id);
    default:
      return null;
  }
}

async function create(
  kind: ItemKind,
  options: Record<string, unknown>,
  action?: (id: string) => void,
): Promise<[number, string, Channel<string>]> {
  const handler = new Channel<string>((id) => action?.(id));
  try {
    const [rid, id] = await invoke<[number, string]>('plugin:menu|new', { kind, options, handler: handler.id });
    return [rid, id, handler];
  } catch (err) {
    handler.close();
    throw err;
  }
}

abstract class MenuItemBase extends Resource {
  abstract readonly kind: ItemKind;
  readonly id: string;
  // The channel of an item made here, dropped with the item.
  private readonly handler: Channel<string> | undefined;
  constructor(rid: number, id: string, handler?: Channel<string>) {
    super(rid);
    this.id = id;
    this.handler = handler;
  }
  /** Frees the item in the shell (a menu's items stay) and stops its action. */
  override close(): Promise<void> {
    this.handler?.close();
    return super.close();
  }
  protected call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:menu|${command}`, { rid: this.rid, kind: this.kind, ...args });
  }
}

abstract class TextItem extends MenuItemBase {
  text(): Promise<string> {
    return this.call<string>('text');
  }
  async setText(text: string): Promise<void> {
    await this.call('set_text', { text });
  }
  isEnabled(): Promise<boolean> {
    return this.call<boolean>('is_enabled');
  }
  async setEnabled(enabled: boolean): Promise<void> {
    await this.call('set_enabled', { enabled });
  }
}

export interface MenuItemOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  accelerator?: string;
  action?: (id: string) => void;
}

function itemOptions(o: MenuItemOptions): Record<string, unknown> {
  const out: Record<string, unknown> = { text: o.text };
  if (o.id !== undefined) out.id = o.id;
  if (o.enabled !== undefined) out.enabled = o.enabled;
  if (o.accelerator !== undefined) out.accelerator = o.accelerator;
  return out;
}

export class MenuItem extends TextItem {
  readonly kind = 'MenuItem' as const;
  static async new(options: MenuItemOptions): Promise<MenuItem> {
    const [rid, id, handler] = await create('MenuItem', itemOptions(options), options.action);
    return new MenuItem(rid, id, handler);
  }
  async setAccelerator(accelerator: string | null): Promise<void> {
    await this.call('set_accelerator', { accelerator });
  }
}

export interface CheckMenuItemOptions extends MenuItemOptions {
  checked?: boolean;
}

export class CheckMenuItem extends TextItem {
  readonly kind = 'Check' as const;
  static async new(options: CheckMenuItemOptions): Promise<CheckMenuItem> {
    const [rid, id, handler] = await create(
      'Check',
      { ...itemOptions(options), checked: options.checked ?? false },
      options.action,
    );
    return new CheckMenuItem(rid, id, handler);
  }
  isChecked(): Promise<boolean> {
    return this.call<boolean>('is_checked');
  }
  async setChecked(checked: boolean): Promise<void> {
    await this.call('set_checked', { checked });
  }
  async setAccelerator(accelerator: string | null): Promise<void> {
    await this.call('set_accelerator', { accelerator });
  }
}

export interface PredefinedMenuItemOptions {
  item: PredefinedItem;
  text?: string;
}

export class PredefinedMenuItem extends MenuItemBase {
  readonly kind = 'Predefined' as const;
  static async new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem> {
    const wire: Record<string, unknown> = { item: options.item };
    if (options.text !== undefined) wire.text = options.text;
    const [rid, id, handler] = await create('Predefined', wire);
    return new PredefinedMenuItem(rid, id, handler);
  }
  text(): Promise<string> {
    return this.call<string>('text');
  }
  async setText(text: string): Promise<void> {
    await this.call('set_text', { text });
  }
}

/** What menus and submenus share: their item list. */
abstract class ItemContainer extends MenuItemBase {
  async append(items: MenuItemLike | MenuItemLike[]): Promise<void> {
    await this.call('append', { items: (Array.isArray(items) ? items : [items]).map(pair) });
  }
  async prepend(items: MenuItemLike | MenuItemLike[]): Promise<void> {
    await this.call('prepend', { items: (Array.isArray(items) ? items : [items]).map(pair) });
  }
  async insert(items: MenuItemLike | MenuItemLike[], position: number): Promise<void> {
    await this.call('insert', { items: (Array.isArray(items) ? items : [items]).map(pair), position });
  }
  async remove(item: MenuItemLike): Promise<void> {
    await this.call('remove', { item: pair(item) });
  }
  async removeAt(position: number): Promise<MenuItemLike | null> {
    return fromWire(await this.call<WireItem | null>('remove_at', { position }));
  }
  async items(): Promise<MenuItemLike[]> {
    const list = await this.call<WireItem[]>('items');
    return list.map(fromWire).filter((i): i is MenuItemLike => i !== null);
  }
  async get(id: string): Promise<MenuItemLike | null> {
    return fromWire(await this.call<WireItem | null>('get', { id }));
  }
  /** Shows the menu at the pointer (or `at`) over this page's window or the one named; ends when it closed. */
  async popup(at?: Position, window?: string): Promise<void> {
    await this.call('popup', { window: window ?? null, at: at ? positionToWire(at) : null });
  }
}

export interface SubmenuOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  items?: MenuItemLike[];
}

export class Submenu extends ItemContainer {
  readonly kind = 'Submenu' as const;
  static async new(options: SubmenuOptions): Promise<Submenu> {
    const wire: Record<string, unknown> = { text: options.text, items: (options.items ?? []).map(pair) };
    if (options.id !== undefined) wire.id = options.id;
    if (options.enabled !== undefined) wire.enabled = options.enabled;
    const [rid, id, handler] = await create('Submenu', wire);
    return new Submenu(rid, id, handler);
  }
  text(): Promise<string> {
    return this.call<string>('text');
  }
  async setText(text: string): Promise<void> {
    await this.call('set_text', { text });
  }
  isEnabled(): Promise<boolean> {
    return this.call<boolean>('is_enabled');
  }
  async setEnabled(enabled: boolean): Promise<void> {
    await this.call('set_enabled', { enabled });
  }
  async setIcon(icon: Image | number | null): Promise<void> {
    await this.call('set_icon', { icon: imageRid(icon) });
  }
}

export interface MenuOptions {
  id?: string;
  items?: MenuItemLike[];
}

export class Menu extends ItemContainer {
  readonly kind = 'Menu' as const;
  static async new(options: MenuOptions = {}): Promise<Menu> {
    const wire: Record<string, unknown> = { items: (options.items ?? []).map(pair) };
    if (options.id !== undefined) wire.id = options.id;
    const [rid, id, handler] = await create('Menu', wire);
    return new Menu(rid, id, handler);
  }
  static async default(): Promise<Menu> {
    const [rid, id] = await invoke<[number, string]>('plugin:menu|create_default');
    return new Menu(rid, id);
  }
}
