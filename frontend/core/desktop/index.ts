// The desktop state both windows share, below every feature: the settings record and its store,
// the window helpers, the tray icon and the menus, and the cat picture rules.

export * from './settings';
export * from './settingsLock';
export * from './defaults';
export * from './usePetSettings';
export * from './appVersion';
export * from './petWindow';
export * from './petWindowGeometry';
export * from './menus';
export * from './trayIcon';
export * from './catPictures';
export * from './firstPicture';
export * from './unopenedAddress';
