// The one door to the desktop shell for feature code: typed functions over the page commands.
// Nothing outside this folder reads the shell's global or spells a "plugin:…|…" command.
// Most native calls follow one rule, skipped outside the shell and their failure swallowed:
// wrap them in tryInShell. The plain functions reject (outside the shell with NotInShellError).

export {
  Channel,
  NotInShellError,
  Resource,
  currentLabel,
  isInShell,
  shellGlobal,
  tryInShell,
  type ShellGlobal,
} from './core';

// Windows: "main" (the cat) and "preference", made from the configuration, found by label.
export {
  LogicalPosition,
  LogicalSize,
  PhysicalPosition,
  PhysicalSize,
  Window,
  availableMonitors,
  currentMonitor,
  cursorPosition,
  getAllWindows,
  getCurrentWindow,
  getWindowByLabel,
  mainWindowLabel,
  monitorFromPoint,
  onWebAddressNotOpened,
  preferenceWindowLabel,
  primaryMonitor,
  type Monitor,
  type ResizeDirection,
  type Theme,
  type WebAddressNotOpened,
  webAddressNotOpenedEvent,
} from './window';
export type { Position, Size } from './dpi';

// Events between the windows.
export {
  emit,
  emitTo,
  listen,
  once,
  type EventCallback,
  type EventTarget,
  type ListenOptions,
  type ShellEvent,
  type UnlistenFn,
} from './event';

// The application: identity, launch at login, the end of the program.
export {
  defaultWindowIcon,
  getBundleType,
  getIdentifier,
  getName as getAppName,
  getShellVersion,
  getVersion as getAppVersion,
} from './app';
export {
  disable as disableAutostart,
  enable as enableAutostart,
  isEnabled as isAutostartEnabled,
} from './autostart';
export { exit, relaunch } from './process';

// Menus, the tray icon and their pictures.
export {
  CheckMenuItem,
  Menu,
  MenuItem,
  PredefinedMenuItem,
  Submenu,
  type CheckMenuItemOptions,
  type ItemKind,
  type MenuItemLike,
  type MenuItemOptions,
  type MenuOptions,
  type PredefinedItem,
  type PredefinedMenuItemOptions,
  type SubmenuOptions,
} from './menu';
export { TrayIcon, onTrayHosted, trayHostedEvent, type TrayHosted, type TrayIconEvent, type TrayIconOptions } from './tray';
export { Image, type ImageSize } from './image';

// The key-value store and the application's folders.
export { Store, getStore, load as loadStore, type StoreOptions } from './store';
export { resolveDirectory, resolveResource, type BaseDirectory } from './path';
