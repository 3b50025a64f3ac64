// The shell's windows, found by label. The page never creates windows: there are "main" and
// "preference", made from the configuration.

import { NotInShellError, currentLabel, invoke } from './core';
import { PhysicalPosition, PhysicalSize, positionToWire, sizeToWire, type Position, type Size } from './dpi';
import {
  emit as emitEvent,
  emitTo as emitEventTo,
  listen as listenEvent,
  once as onceEvent,
  type EventCallback,
  type EventTarget,
  type UnlistenFn,
} from './event';

export { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize } from './dpi';

/** The two windows the configuration makes. */
export const mainWindowLabel = 'main';
export const preferenceWindowLabel = 'preference';

interface WirePosition {
  x: number;
  y: number;
}
interface WireSize {
  width: number;
  height: number;
}
interface WireMonitor {
  name: string | null;
  position: WirePosition;
  size: WireSize;
  workArea: { position: WirePosition; size: WireSize };
  scaleFactor: number;
}

export interface Monitor {
  name: string | null;
  position: PhysicalPosition;
  size: PhysicalSize;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
  scaleFactor: number;
}

export type ResizeDirection =
  | 'East'
  | 'North'
  | 'NorthEast'
  | 'NorthWest'
  | 'South'
  | 'SouthEast'
  | 'SouthWest'
  | 'West';

export type Theme = 'light' | 'dark';

/**
 * A web address this window's page opened (a link, `window.open`) that the desktop could not
 * hand to a browser: none is registered for it, or the one registered did not start.
 */
export interface WebAddressNotOpened {
  url: string;
  /** The desktop's own words, for the log. */
  error: string;
}
export const webAddressNotOpenedEvent = 'purrbox-open-failed';

export function onWebAddressNotOpened(handler: (failure: WebAddressNotOpened) => void): Promise<UnlistenFn> {
  return listenEvent<WebAddressNotOpened>(webAddressNotOpenedEvent, (e) => handler(e.payload));
}

const toPosition = (p: WirePosition) => new PhysicalPosition(p.x, p.y);
const toSize = (s: WireSize) => new PhysicalSize(s.width, s.height);

function toMonitor(m: WireMonitor | null): Monitor | null {
  if (!m) return null;
  return {
    name: m.name,
    position: toPosition(m.position),
    size: toSize(m.size),
    workArea: { position: toPosition(m.workArea.position), size: toSize(m.workArea.size) },
    scaleFactor: m.scaleFactor,
  };
}

export class Window {
  readonly label: string;

  constructor(label: string) {
    this.label = label;
  }

  static getCurrent(): Window {
    return getCurrentWindow();
  }

  static getAll(): Promise<Window[]> {
    return getAllWindows();
  }

  static getByLabel(label: string): Promise<Window | null> {
    return getWindowByLabel(label);
  }

  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  private async setter(command: string, value?: unknown): Promise<void> {
    await this.call(command, value === undefined ? {} : { value });
  }

  // ---- queries
  scaleFactor(): Promise<number> {
    return this.call<number>('scale_factor');
  }
  async innerPosition(): Promise<PhysicalPosition> {
    return toPosition(await this.call<WirePosition>('inner_position'));
  }
  async outerPosition(): Promise<PhysicalPosition> {
    return toPosition(await this.call<WirePosition>('outer_position'));
  }
  async innerSize(): Promise<PhysicalSize> {
    return toSize(await this.call<WireSize>('inner_size'));
  }
  async outerSize(): Promise<PhysicalSize> {
    return toSize(await this.call<WireSize>('outer_size'));
  }
  isFullscreen = () => this.call<boolean>('is_fullscreen');
  isMinimized = () => this.call<boolean>('is_minimized');
  isMaximized = () => this.call<boolean>('is_maximized');
  isFocused = () => this.call<boolean>('is_focused');
  isDecorated = () => this.call<boolean>('is_decorated');
  isResizable = () => this.call<boolean>('is_resizable');
  isMaximizable = () => this.call<boolean>('is_maximizable');
  isMinimizable = () => this.call<boolean>('is_minimizable');
  isClosable = () => this.call<boolean>('is_closable');
  isVisible = () => this.call<boolean>('is_visible');
  isEnabled = () => this.call<boolean>('is_enabled');
  isAlwaysOnTop = () => this.call<boolean>('is_always_on_top');
  title = () => this.call<string>('title');
  theme = () => this.call<Theme | null>('theme');
  async currentMonitor(): Promise<Monitor | null> {
    return toMonitor(await this.call<WireMonitor | null>('current_monitor'));
  }
  async primaryMonitor(): Promise<Monitor | null> {
    return toMonitor(await this.call<WireMonitor | null>('primary_monitor'));
  }
  async availableMonitors(): Promise<Monitor[]> {
    return (await this.call<WireMonitor[]>('available_monitors')).map((m) => toMonitor(m) as Monitor);
  }
  async monitorFromPoint(x: number, y: number): Promise<Monitor | null> {
    return toMonitor(await this.call<WireMonitor | null>('monitor_from_point', { x, y }));
  }
  async cursorPosition(): Promise<PhysicalPosition> {
    return toPosition(await this.call<WirePosition>('cursor_position'));
  }

  // ---- changes
  setSize = (size: Size) => this.setter('set_size', sizeToWire(size));
  setPosition = (position: Position) => this.setter('set_position', positionToWire(position));
  setAlwaysOnTop = (value: boolean) => this.setter('set_always_on_top', value);
  setIgnoreCursorEvents = (value: boolean) => this.setter('set_ignore_cursor_events', value);
  setSkipTaskbar = (value: boolean) => this.setter('set_skip_taskbar', value);
  show = () => this.setter('show');
  hide = () => this.setter('hide');
  setFocus = () => this.setter('set_focus');
  minimize = () => this.setter('minimize');
  /** Closing only hides the window. */
  close = () => this.setter('close');
  toggleMaximize = () => this.setter('internal_toggle_maximize');
  startDragging = () => this.setter('start_dragging');
  startResizeDragging = (direction: ResizeDirection) => this.setter('start_resize_dragging', direction);

  // ---- events addressed to this window
  listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
    return listenEvent(event, handler, { target: { kind: 'AnyLabel', label: this.label } });
  }
  once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
    return onceEvent(event, handler, { target: { kind: 'AnyLabel', label: this.label } });
  }
  emit<T>(event: string, payload?: T): Promise<void> {
    return emitEvent(event, payload);
  }
  emitTo<T>(target: string | EventTarget, event: string, payload?: T): Promise<void> {
    return emitEventTo(target, event, payload);
  }
}

/** The window this page runs in. Throws outside the shell. */
export function getCurrentWindow(): Window {
  const label = currentLabel();
  if (label === undefined) throw new NotInShellError();
  return new Window(label);
}

export async function getAllWindows(): Promise<Window[]> {
  const labels = await invoke<string[]>('plugin:window|get_all_windows');
  return labels.map((label) => new Window(label));
}

/** The window with this label, or null when the shell has none. */
export async function getWindowByLabel(label: string): Promise<Window | null> {
  const labels = await invoke<string[]>('plugin:window|get_all_windows');
  return labels.includes(label) ? new Window(label) : null;
}

export async function currentMonitor(): Promise<Monitor | null> {
  return getCurrentWindow().currentMonitor();
}
export async function primaryMonitor(): Promise<Monitor | null> {
  return getCurrentWindow().primaryMonitor();
}
export async function availableMonitors(): Promise<Monitor[]> {
  return getCurrentWindow().availableMonitors();
}
export async function monitorFromPoint(x: number, y: number): Promise<Monitor | null> {
  return getCurrentWindow().monitorFromPoint(x, y);
}
/** The pointer's position on the screen, physical pixels. */
export async function cursorPosition(): Promise<PhysicalPosition> {
  return getCurrentWindow().cursorPosition();
}
