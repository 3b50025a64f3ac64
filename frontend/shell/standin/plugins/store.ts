// plugin:store: key-value stores kept in the fixture files, one per path for every page.

import type { Handlers, Args, Json, PageState, StoreObj, StandinHost } from '../model';
import { fail, str, int, optObj } from '../args';

function parseStore(text: string): Map<string, Json> | null {
  try {
    const parsed = JSON.parse(text) as Json;
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) return new Map(Object.entries(parsed));
  } catch {
    // not JSON
  }
  return null;
}

/** What a store opens with: the file's object, or nothing when it is missing or unreadable. */
function readStoreFile(host: StandinHost, path: string): Map<string, Json> {
  const text = host.fixtures.files[path];
  return (text === undefined ? null : parseStore(text)) ?? new Map();
}

export function writeStore(host: StandinHost, s: StoreObj): void {
  if (s.timer) clearTimeout(s.timer);
  s.timer = null;
  host.fixtures.files[s.path] = JSON.stringify(Object.fromEntries(s.data), null, 2);
}

function changed(host: StandinHost, s: StoreObj): void {
  if (s.autoSave === false) return;
  if (s.timer) clearTimeout(s.timer);
  s.timer = setTimeout(() => writeStore(host, s), s.autoSave);
}

function storePath(args: Args): string {
  const path = str(args, 'path');
  if (path === '') fail('store path is empty');
  if (path.split(/[/\\]/).includes('..')) fail(`store path "${path}" must not contain ".."`);
  if (path.startsWith('/') || path.includes('\\') || path.split('/').includes('')) fail(`store path "${path}" is outside the app config folder`);
  return path;
}

export function storePlugin(host: StandinHost, h: Handlers): void {
  h['plugin:store|load'] = (page, a) => {
    const path = storePath(a);
    let s = host.stores.get(path);
    if (!s) {
      const options = optObj(a, 'options') ?? {};
      const defaults = optObj(options, 'defaults') ?? {};
      const auto = options.autoSave;
      const autoSave = auto === false ? false : typeof auto === 'number' && auto >= 0 ? auto : 100;
      const data = new Map<string, Json>(Object.entries(defaults));
      for (const [k, v] of readStoreFile(host, path)) data.set(k, v);
      s = { type: 'store', path, data, defaults, autoSave, timer: null };
      host.stores.set(path, s);
    }
    return host.addResource(page, s);
  };
  h['plugin:store|get_store'] = (page, a) => {
    const s = host.stores.get(str(a, 'path'));
    return s ? host.addResource(page, s) : null;
  };
  const store = (page: PageState, a: Args) => {
    const rid = int(a, 'rid');
    const s = page.resources.get(rid) as StoreObj | undefined;
    return s && s.type === 'store' ? s : fail(`store ${rid} is not open in this window`);
  };
  h['plugin:store|get'] = (page, a) => {
    const s = store(page, a);
    const key = str(a, 'key');
    return s.data.has(key) ? [s.data.get(key) as Json, true] : [null, false];
  };
  h['plugin:store|set'] = (page, a) => {
    const s = store(page, a);
    s.data.set(str(a, 'key'), a.value ?? null);
    changed(host, s);
  };
  h['plugin:store|has'] = (page, a) => store(page, a).data.has(str(a, 'key'));
  h['plugin:store|delete'] = (page, a) => {
    const s = store(page, a);
    const existed = s.data.delete(str(a, 'key'));
    if (existed) changed(host, s);
    return existed;
  };
  h['plugin:store|clear'] = (page, a) => {
    const s = store(page, a);
    s.data.clear();
    changed(host, s);
  };
  h['plugin:store|reset'] = (page, a) => {
    const s = store(page, a);
    s.data = new Map(Object.entries(s.defaults));
    changed(host, s);
  };
  h['plugin:store|reload'] = (page, a) => {
    const s = store(page, a);
    const text = host.fixtures.files[s.path];
    if (text === undefined) return;
    const data = parseStore(text);
    // A damaged file must not wipe what the store holds.
    s.data = data ?? fail(`store file ${s.path} is damaged; nothing was reloaded`);
  };
  h['plugin:store|save'] = (page, a) => writeStore(host, store(page, a));
  h['plugin:store|keys'] = (page, a) => [...store(page, a).data.keys()];
  h['plugin:store|values'] = (page, a) => [...store(page, a).data.values()];
  h['plugin:store|entries'] = (page, a) => [...store(page, a).data.entries()];
  h['plugin:store|length'] = (page, a) => store(page, a).data.size;
}
