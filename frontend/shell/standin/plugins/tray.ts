// plugin:tray: tray icons shared by every page, one per id.

import type { Handlers, Args, PageState, MenuObj, TrayObj, StandinHost } from '../model';
import { fail, str, optStr, int, bool, optObj } from '../args';
import { imageArg } from './image';
import { itemPair } from './menu';
import { dispatchEvent } from './event';

export const TRAY_HOSTED_EVENT = 'purrbox-tray-hosted';

// A page that gets an icon for the first time is told whether the desktop shows trays.
export function trayRid(host: StandinHost, page: PageState, t: TrayObj): number {
  const rid = host.addResource(page, t);
  if (!t.told.has(page)) {
    t.told.add(page);
    dispatchEvent(host, TRAY_HOSTED_EVENT, { id: t.id, hosted: host.fixtures.trayHosted }, { kind: 'Label', label: page.label });
  }
  return rid;
}

export function trayPlugin(host: StandinHost, h: Handlers): void {
  const menuArg = (page: PageState, a: Args, key: string): MenuObj | null => {
    if (a[key] === undefined || a[key] === null) return null;
    const m = itemPair(page, a[key]);
    return m.kind === 'Menu' || m.kind === 'Submenu' ? m : fail('invalid args: a tray menu must be a menu');
  };
  h['plugin:tray|new'] = (page, a) => {
    const o = optObj(a, 'options') ?? {};
    const id = optStr(o, 'id') ?? `tray-${host.trays.size + 1}`;
    let t = host.trays.get(id);
    if (!t) {
      t = {
        type: 'tray',
        id,
        icon: imageArg(host, page, o, 'icon'),
        menu: menuArg(page, o, 'menu'),
        tooltip: optStr(o, 'tooltip'),
        title: optStr(o, 'title'),
        visible: true,
        showMenuOnLeftClick: o.showMenuOnLeftClick === undefined ? true : bool(o, 'showMenuOnLeftClick'),
        asTemplate: false,
        tempDirPath: null,
        owner: page,
        handler: a.handler === undefined || a.handler === null ? null : int(a, 'handler'),
        told: new WeakSet(),
      };
      host.trays.set(id, t);
    }
    return [trayRid(host, page, t), id];
  };
  h['plugin:tray|get_by_id'] = (page, a) => {
    const t = host.trays.get(str(a, 'id'));
    return t ? trayRid(host, page, t) : null;
  };
  h['plugin:tray|remove_by_id'] = (_p, a) => {
    const t = host.trays.get(str(a, 'id'));
    if (t) t.removed = true;
    host.trays.delete(str(a, 'id'));
  };
  const tray = (page: PageState, a: Args) => {
    const t = host.resource<TrayObj>(page, a, 'tray');
    return t.removed ? fail(`tray icon \`${t.id}\` was removed`) : t;
  };
  h['plugin:tray|set_icon'] = (page, a) => void (tray(page, a).icon = imageArg(host, page, a, 'icon'));
  h['plugin:tray|set_menu'] = (page, a) => void (tray(page, a).menu = menuArg(page, a, 'menu'));
  h['plugin:tray|set_tooltip'] = (page, a) => void (tray(page, a).tooltip = optStr(a, 'tooltip'));
  h['plugin:tray|set_title'] = (page, a) => void (tray(page, a).title = optStr(a, 'title'));
  h['plugin:tray|set_visible'] = (page, a) => void (tray(page, a).visible = bool(a, 'visible'));
  h['plugin:tray|set_show_menu_on_left_click'] = (page, a) => void (tray(page, a).showMenuOnLeftClick = bool(a, 'onLeft'));
  h['plugin:tray|set_icon_as_template'] = (page, a) => void (tray(page, a).asTemplate = bool(a, 'asTemplate'));
  h['plugin:tray|set_icon_with_as_template'] = (page, a) => {
    const t = tray(page, a);
    t.icon = imageArg(host, page, a, 'icon');
    t.asTemplate = bool(a, 'asTemplate');
  };
  h['plugin:tray|set_temp_dir_path'] = (page, a) => {
    const t = tray(page, a);
    const path = optStr(a, 'path');
    if (path !== null && !path.startsWith('/')) fail('invalid args `path`: the icon folder must be an absolute path');
    t.tempDirPath = path;
  };
}
