// The application's folders and path text helpers, answered by the shell.

import { invoke } from './core';

export type BaseDirectory =
  | 'AppConfig'
  | 'AppData'
  | 'AppLocalData'
  | 'AppCache'
  | 'AppLog'
  | 'Resource'
  | 'Temp'
  | 'Home'
  | 'Config'
  | 'Data'
  | 'LocalData'
  | 'Cache';

export function resolveDirectory(directory: BaseDirectory, path?: string): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', path === undefined ? { directory } : { directory, path });
}

export const appConfigDir = () => resolveDirectory('AppConfig');
export const appDataDir = () => resolveDirectory('AppData');
export const appLocalDataDir = () => resolveDirectory('AppLocalData');
export const appCacheDir = () => resolveDirectory('AppCache');
export const appLogDir = () => resolveDirectory('AppLog');
export const resourceDir = () => resolveDirectory('Resource');
export const tempDir = () => resolveDirectory('Temp');
export const homeDir = () => resolveDirectory('Home');
export const configDir = () => resolveDirectory('Config');
export const dataDir = () => resolveDirectory('Data');
export const localDataDir = () => resolveDirectory('LocalData');
export const cacheDir = () => resolveDirectory('Cache');

/** A path inside the application's resource folder. */
export function resolveResource(path: string): Promise<string> {
  return resolveDirectory('Resource', path);
}

export function resolve(...paths: string[]): Promise<string> {
  return invoke<string>('plugin:path|resolve', { paths });
}

export function normalize(path: string): Promise<string> {
  return invoke<string>('plugin:path|normalize', { path });
}

export function join(...paths: string[]): Promise<string> {
  return invoke<string>('plugin:path|join', { paths });
}

export function dirname(path: string): Promise<string> {
  return invoke<string>('plugin:path|dirname', { path });
}

export function extname(path: string): Promise<string> {
  return invoke<string>('plugin:path|extname', { path });
}

export function basename(path: string, ext?: string): Promise<string> {
  return invoke<string>('plugin:path|basename', ext === undefined ? { path } : { path, ext });
}

export function isAbsolute(path: string): Promise<boolean> {
  return invoke<boolean>('plugin:path|is_absolute', { path });
}
