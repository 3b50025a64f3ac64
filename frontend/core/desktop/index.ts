// The desktop state both windows share, below every feature: the settings record, its store and
// broadcast and the storage notice; the cat window, the settings window and the app's facts; the
// tray icon and the menus, and the cat picture rules.

export * from './petSettingsRecord';
export * from './settings';
export * from './settingsStorage';
export * from './settingsLock';
export * from './defaults';
export * from './usePetSettings';
export * from './app';
export * from './petWindowLookup';
export * from './petWindowRoom';
export * from './petWindow';
export * from './preferenceWindow';
export * from './petWindowGeometry';
export * from './menus';
export * from './trayIcon';
export * from './catPictures';
export * from './firstPicture';
export * from './unopenedAddress';
