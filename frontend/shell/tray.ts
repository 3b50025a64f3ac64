// The tray icon: one per id for the whole program, shared by both pages.

import { Channel, Resource, invoke } from './core';
import { listen, type UnlistenFn } from './event';
import { imageRid, type Image } from './image';
import type { Menu, Submenu } from './menu';

/**
 * Whether the desktop has a place to show the icon `id` (a tray), whatever the icon's own
 * visibility. The shell tells a page when the page first gets the icon, and every page when it
 * changes; a page that listens before it looks the icon up hears it.
 */
export interface TrayHosted {
  id: string;
  hosted: boolean;
}
export const trayHostedEvent = 'purrbox-tray-hosted';

export function onTrayHosted(handler: (state: TrayHosted) => void): Promise<UnlistenFn> {
  return listen<TrayHosted>(trayHostedEvent, (e) => handler(e.payload));
}

export interface TrayIconEvent {
  type: string;
  id: string;
  [key: string]: unknown;
}

export interface TrayIconOptions {
  id?: string;
  icon?: Image | number;
  menu?: Menu | Submenu;
  tooltip?: string;
  title?: string;
  showMenuOnLeftClick?: boolean;
  action?: (event: TrayIconEvent) => void;
}

function menuPair(menu: Menu | Submenu | null): [number, string] | null {
  return menu ? [menu.rid, menu.kind] : null;
}

export class TrayIcon extends Resource {
  readonly id: string;

  constructor(rid: number, id: string) {
    super(rid);
    this.id = id;
  }

  /** Creates the icon, or gives the existing one when the id is taken. */
  static async new(options: TrayIconOptions = {}): Promise<TrayIcon> {
    const wire: Record<string, unknown> = {};
    if (options.id !== undefined) wire.id = options.id;
    if (options.icon !== undefined) wire.icon = imageRid(options.icon);
    if (options.menu !== undefined) wire.menu = menuPair(options.menu);
    if (options.tooltip !== undefined) wire.tooltip = options.tooltip;
    if (options.title !== undefined) wire.title = options.title;
    if (options.showMenuOnLeftClick !== undefined) wire.showMenuOnLeftClick = options.showMenuOnLeftClick;
    const handler = new Channel<TrayIconEvent>((e) => options.action?.(e));
    try {
      const [rid, id] = await invoke<[number, string]>('plugin:tray|new', { options: wire, handler: handler.id });
      return new TrayIcon(rid, id);
    } catch (err) {
      handler.close();
      throw err;
    }
  }

  static async getById(id: string): Promise<TrayIcon | null> {
    const rid = await invoke<number | null>('plugin:tray|get_by_id', { id });
    return typeof rid === 'number' ? new TrayIcon(rid, id) : null;
  }

  static async removeById(id: string): Promise<void> {
    await invoke('plugin:tray|remove_by_id', { id });
  }

  private async set(command: string, args: Record<string, unknown>): Promise<void> {
    await invoke(`plugin:tray|${command}`, { rid: this.rid, ...args });
  }

  setIcon = (icon: Image | number | null) => this.set('set_icon', { icon: imageRid(icon) });
  setMenu = (menu: Menu | Submenu | null) => this.set('set_menu', { menu: menuPair(menu) });
  setTooltip = (tooltip: string | null) => this.set('set_tooltip', { tooltip });
  setTitle = (title: string | null) => this.set('set_title', { title });
  setVisible = (visible: boolean) => this.set('set_visible', { visible });
  setShowMenuOnLeftClick = (onLeft: boolean) => this.set('set_show_menu_on_left_click', { onLeft });
  setIconAsTemplate = (asTemplate: boolean) => this.set('set_icon_as_template', { asTemplate });
  setTempDirPath = (path: string | null) => this.set('set_temp_dir_path', { path });
}
