// The application's identity as the shell reports it.

import { invoke } from './core';
import { Image } from './image';

export function getName(): Promise<string> {
  return invoke<string>('plugin:app|name');
}

export function getVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

export function getIdentifier(): Promise<string> {
  return invoke<string>('plugin:app|identifier');
}

export function getShellVersion(): Promise<string> {
  return invoke<string>('plugin:app|shell_version');
}

export function getBundleType(): Promise<string | null> {
  return invoke<string | null>('plugin:app|bundle_type');
}

/** The compiled-in window icon, or null when there is none. */
export async function defaultWindowIcon(): Promise<Image | null> {
  const rid = await invoke<number | null>('plugin:app|default_window_icon');
  return typeof rid === 'number' ? new Image(rid) : null;
}
