// The key-value store: one JSON file per path under the application's config folder, shared by
// both windows (loading the same path again gives the same store).

import { Resource, invoke } from './core';

export interface StoreOptions {
  defaults?: Record<string, unknown>;
  /** true (100 ms), a delay in ms, or false: save only on save() and at exit. */
  autoSave?: boolean | number;
}

export class Store extends Resource {
  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:store|${command}`, { rid: this.rid, ...args });
  }

  /** The value under key, or undefined when there is none. */
  async get<T>(key: string): Promise<T | undefined> {
    const [value, exists] = await this.call<[T, boolean]>('get', { key });
    return exists ? value : undefined;
  }
  async set(key: string, value: unknown): Promise<void> {
    await this.call('set', { key, value });
  }
  has = (key: string) => this.call<boolean>('has', { key });
  delete = (key: string) => this.call<boolean>('delete', { key });
  clear = async () => void (await this.call('clear'));
  reset = async () => void (await this.call('reset'));
  reload = async () => void (await this.call('reload'));
  save = async () => void (await this.call('save'));
  keys = () => this.call<string[]>('keys');
  values = <T = unknown>() => this.call<T[]>('values');
  entries = <T = unknown>() => this.call<[string, T][]>('entries');
  length = () => this.call<number>('length');
}

export async function load(path: string, options?: StoreOptions): Promise<Store> {
  const args: Record<string, unknown> = { path };
  if (options !== undefined) args.options = options;
  return new Store(await invoke<number>('plugin:store|load', args));
}

/** The store of this path if some page loaded it, else null. */
export async function getStore(path: string): Promise<Store | null> {
  const rid = await invoke<number | null>('plugin:store|get_store', { path });
  return typeof rid === 'number' ? new Store(rid) : null;
}
