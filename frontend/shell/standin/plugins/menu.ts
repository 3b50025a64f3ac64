// plugin:menu: menus and their items as page resources, popups answered by onPopup; the
// snapshots and choices serve the tray plugin and the tests.

import type { Handlers, Args, Json, PageState, MenuObj, MenuSnapshot, StandinHost } from '../model';
import { fail, str, optStr, int, bool, optObj, arr } from '../args';
import { imageArg } from './image';

const ITEM_KINDS = new Set(['Menu', 'Submenu', 'MenuItem', 'Check', 'Predefined']);

export function snapshot(m: MenuObj): MenuSnapshot {
  const s: MenuSnapshot = { kind: m.kind, id: m.id, text: m.text, enabled: m.enabled };
  if (m.kind === 'Check') s.checked = m.checked;
  if (m.kind === 'Predefined') s.item = m.item;
  if (m.kind === 'MenuItem' || m.kind === 'Check') s.accelerator = m.accelerator;
  if (m.kind === 'Menu' || m.kind === 'Submenu') s.items = m.items.map((i) => snapshot(i));
  return s;
}

export function findItem(m: MenuObj, id: string): MenuObj | null {
  for (const i of m.items) {
    if (i.id === id) return i;
    const inner = findItem(i, id);
    if (inner) return inner;
  }
  return null;
}

function reaches(from: MenuObj, target: MenuObj): boolean {
  return from === target || from.items.some((i) => reaches(i, target));
}

export function activate(host: StandinHost, item: MenuObj): void {
  if (!item.enabled || item.kind === 'Menu' || item.kind === 'Submenu' || item.kind === 'Predefined') return;
  if (item.kind === 'Check') item.checked = !item.checked;
  host.send(item.owner, item.handler, item.id);
}

export function itemPair(page: PageState, value: Json): MenuObj {
  if (!Array.isArray(value) || typeof value[0] !== 'number' || typeof value[1] !== 'string') {
    return fail('invalid args: menu items must be [rid, kind] pairs');
  }
  const item = page.resources.get(value[0]) as MenuObj | undefined;
  if (!item || item.type !== 'menu' || item.kind !== value[1]) return fail(`resource not found: ${value[0]}`);
  return item;
}

export function itemTriple(host: StandinHost, page: PageState, item: MenuObj): Json {
  return [host.addResource(page, item), item.kind, item.id];
}

function container(host: StandinHost, page: PageState, args: Args): MenuObj {
  const m = host.resource<MenuObj>(page, args, 'menu');
  if (m.kind !== str(args, 'kind')) fail(`resource not found: ${args.rid}`);
  return m;
}

function menuItems(page: PageState, args: Args, key = 'items'): MenuObj[] {
  return arr(args, key).map((v) => itemPair(page, v));
}

export function menuPlugin(host: StandinHost, h: Handlers): void {
  let itemSerial = 0;
  h['plugin:menu|new'] = (page, a) => {
    const kind = str(a, 'kind');
    if (!ITEM_KINDS.has(kind)) fail(`invalid args: unknown item kind ${kind}`);
    const o = optObj(a, 'options') ?? {};
    const handler = a.handler === undefined || a.handler === null ? null : int(a, 'handler');
    const item: MenuObj = {
      type: 'menu',
      kind,
      id: optStr(o, 'id') ?? `item-${++itemSerial}`,
      text: optStr(o, 'text') ?? '',
      enabled: o.enabled === undefined ? true : bool(o, 'enabled'),
      checked: kind === 'Check' && o.checked !== undefined ? bool(o, 'checked') : false,
      accelerator: optStr(o, 'accelerator'),
      icon: null,
      item: kind === 'Predefined' ? (o.item ?? fail('invalid args: a predefined item needs `item`')) : null,
      items: kind === 'Menu' || kind === 'Submenu' ? (o.items === undefined ? [] : menuItems(page, o)) : [],
      owner: page,
      handler,
    };
    return [host.addResource(page, item), item.id];
  };
  h['plugin:menu|create_default'] = (page) => {
    const item: MenuObj = {
      type: 'menu', kind: 'Menu', id: `item-${++itemSerial}`, text: '', enabled: true, checked: false,
      accelerator: null, icon: null, item: null, items: [], owner: page, handler: null,
    };
    return [host.addResource(page, item), item.id];
  };
  const listOf = (page: PageState, a: Args) => {
    const m = container(host, page, a);
    if (m.kind !== 'Menu' && m.kind !== 'Submenu') fail(`resource not found: ${a.rid}`);
    return m;
  };
  // Items that may go in: none may hold the menu itself.
  const addable = (page: PageState, a: Args, m: MenuObj) => {
    const items = menuItems(page, a);
    if (items.some((i) => reaches(i, m))) fail('a menu cannot contain itself');
    return items;
  };
  h['plugin:menu|append'] = (page, a) => {
    const m = listOf(page, a);
    m.items.push(...addable(page, a, m));
  };
  h['plugin:menu|prepend'] = (page, a) => {
    const m = listOf(page, a);
    m.items.unshift(...addable(page, a, m));
  };
  h['plugin:menu|insert'] = (page, a) => {
    const m = listOf(page, a);
    const at = int(a, 'position');
    if (at < 0 || at > m.items.length) fail(`position ${at} is out of range`);
    m.items.splice(at, 0, ...addable(page, a, m));
  };
  h['plugin:menu|remove'] = (page, a) => {
    const m = listOf(page, a);
    const item = itemPair(page, a.item ?? null);
    const i = m.items.indexOf(item);
    if (i >= 0) m.items.splice(i, 1);
  };
  h['plugin:menu|remove_at'] = (page, a) => {
    const m = listOf(page, a);
    const at = int(a, 'position');
    const [removed] = at >= 0 ? m.items.splice(at, 1) : [];
    return removed ? itemTriple(host, page, removed) : null;
  };
  h['plugin:menu|items'] = (page, a) => listOf(page, a).items.map((i) => itemTriple(host, page, i));
  h['plugin:menu|get'] = (page, a) => {
    const found = findItem(listOf(page, a), str(a, 'id'));
    return found ? itemTriple(host, page, found) : null;
  };
  h['plugin:menu|popup'] = async (page, a) => {
    const m = listOf(page, a);
    const label = optStr(a, 'window') ?? page.label;
    host.window(label);
    const shown = snapshot(m);
    host.popups.push({ label, menu: shown });
    const choice = await host.onPopup(shown, label);
    const item = choice === null ? null : findItem(m, choice);
    if (item) activate(host, item);
  };
  h['plugin:menu|text'] = (page, a) => container(host, page, a).text;
  h['plugin:menu|set_text'] = (page, a) => void (container(host, page, a).text = str(a, 'text'));
  h['plugin:menu|is_enabled'] = (page, a) => container(host, page, a).enabled;
  h['plugin:menu|set_enabled'] = (page, a) => void (container(host, page, a).enabled = bool(a, 'enabled'));
  const check = (page: PageState, a: Args) => {
    const m = container(host, page, a);
    return m.kind === 'Check' ? m : fail(`resource not found: ${a.rid}`);
  };
  h['plugin:menu|is_checked'] = (page, a) => check(page, a).checked;
  h['plugin:menu|set_checked'] = (page, a) => void (check(page, a).checked = bool(a, 'checked'));
  h['plugin:menu|set_accelerator'] = (page, a) => {
    const m = container(host, page, a);
    if (m.kind !== 'MenuItem' && m.kind !== 'Check') fail(`${m.kind} items have no accelerator`);
    m.accelerator = optStr(a, 'accelerator');
  };
  h['plugin:menu|set_icon'] = (page, a) => void (container(host, page, a).icon = imageArg(host, page, a, 'icon'));
  // No menu bars or macOS menus on the desktop: refused, as the shell does.
  for (const name of ['set_as_app_menu', 'set_as_window_menu']) {
    h[`plugin:menu|${name}`] = (page, a) => {
      host.resource<MenuObj>(page, a, 'menu');
      fail('menu bars are not available on this desktop');
    };
  }
  for (const name of ['set_as_windows_menu_for_nsapp', 'set_as_help_menu_for_nsapp']) {
    h[`plugin:menu|${name}`] = (page, a) => {
      host.resource<MenuObj>(page, a, 'menu');
      fail(`\`${name}\` is only available on macOS`);
    };
  }
}
