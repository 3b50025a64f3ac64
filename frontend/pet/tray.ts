// The tray icon "purrbox-tray" and the two menus built from the settings
// record: the tray menu and the cat menu (the tray menu plus pet, feed, cute).

import { inShell, shellChannel, shellInvoke } from './shellPort';
import {
  getPetSettings,
  loadPetSettings,
  subscribePetSettings,
  updatePetSettings,
  type PetSettings,
  type PetSettingsPatch,
} from './settings';
import {
  applyPetWindowSettings,
  currentWindowLabel,
  openPreferenceWindow,
  quitApp,
  readAppName,
  readAppVersion,
  setPetWindowVisible,
} from './petWindow';

export const trayId = 'purrbox-tray';
export const scaleChoices = [50, 75, 100, 125, 150] as const;
export const opacityChoices = [25, 50, 75, 100] as const;
const trayIconFiles = ['icons/icon.ico', 'icons/32x32.png', 'icons/128x128.png'];

export type CatAction = 'pet' | 'feed' | 'cute';

export interface PetMenuOptions {
  includeCatActions?: boolean;
  onCatAction?: (action: CatAction) => void;
}

type ItemKind = 'MenuItem' | 'Check' | 'Predefined' | 'Submenu' | 'Menu';
type ItemRef = [number, ItemKind];

/** A menu made in the shell; `close` frees it and every item inside. */
export interface PetMenu {
  rid: number;
  kind: 'Menu';
  close(): Promise<void>;
}

// ---- settings actions ----------------------------------------------------------

// A popup answers only once its menu has closed, and a choice made in it is
// delivered before that answer. The choice's window application waits for the
// popup to end, so that it lands after the window's always-on-top is restored.
let popupDone: Promise<void> = Promise.resolve();

export async function applySettingsPatch(patch: PetSettingsPatch): Promise<PetSettings> {
  const next = await updatePetSettings(patch);
  await popupDone;
  await applyPetWindowSettings(next);
  return next;
}

/** A menu action: its settings failures are swallowed. */
function chooseSettings(patch: PetSettingsPatch): Promise<unknown> {
  return applySettingsPatch(patch).catch(() => {});
}

// ---- menu building -------------------------------------------------------------------

// Every item of one menu, so that the whole menu can be freed at once.
interface Builder {
  resources: number[];
  channels: (() => void)[];
  item(kind: ItemKind, options: object, onChosen?: () => void): Promise<ItemRef>;
}

function newBuilder(): Builder {
  const builder: Builder = {
    resources: [],
    channels: [],
    async item(kind, options, onChosen) {
      const channel = shellChannel(() => {
        onChosen?.();
      });
      builder.channels.push(channel.drop);
      const [rid] = await shellInvoke<[number, string]>('plugin:menu|new', {
        kind,
        options,
        handler: channel.id,
      });
      builder.resources.push(rid);
      return [rid, kind];
    },
  };
  return builder;
}

async function releaseBuilder(builder: Builder): Promise<void> {
  for (const drop of builder.channels.splice(0)) drop();
  const rids = builder.resources.splice(0).reverse();
  await Promise.all(
    rids.map((rid) => shellInvoke('plugin:resources|close', { rid }).catch(() => {})),
  );
}

async function choiceSubmenu(
  b: Builder,
  text: string,
  prefix: string,
  choices: readonly number[],
  value: number,
  field: 'scale' | 'opacity',
): Promise<ItemRef> {
  const items: ItemRef[] = [];
  for (const choice of choices) {
    items.push(
      await b.item(
        'Check',
        { id: `${prefix}${choice}`, text: `${choice}%`, checked: Math.round(value) === choice },
        () => void chooseSettings({ [field]: choice }),
      ),
    );
  }
  return b.item('Submenu', { text, items });
}

function separator(b: Builder): Promise<ItemRef> {
  return b.item('Predefined', { item: 'Separator' });
}

export async function buildPetMenu(options: PetMenuOptions = {}): Promise<PetMenu> {
  const includeCatActions = options.includeCatActions ?? true;
  const onCatAction = options.onCatAction;
  const s = getPetSettings();
  const b = newBuilder();
  try {
    const items: ItemRef[] = [];
    items.push(
      await b.item('MenuItem', { id: 'preferences', text: '偏好设置…' }, () => {
        void openPreferenceWindow();
      }),
    );
    items.push(
      await b.item(
        'MenuItem',
        { id: 'toggle-visible', text: s.visible ? '隐藏猫咪' : '显示猫咪' },
        () => {
          const visible = !getPetSettings().visible;
          void (async () => {
            await chooseSettings({ visible });
            await setPetWindowVisible(visible);
          })();
        },
      ),
    );
    items.push(await separator(b));
    items.push(
      await b.item(
        'Check',
        { id: 'pass-through', text: '鼠标穿透', checked: Boolean(s.passThrough) },
        () => void chooseSettings({ passThrough: !getPetSettings().passThrough }),
      ),
    );
    items.push(
      await b.item(
        'Check',
        { id: 'always-on-top', text: '始终置顶', checked: Boolean(s.alwaysOnTop) },
        () => void chooseSettings({ alwaysOnTop: !getPetSettings().alwaysOnTop }),
      ),
    );
    items.push(await choiceSubmenu(b, '窗口大小', 'scale-', scaleChoices, s.scale, 'scale'));
    items.push(
      await choiceSubmenu(b, '不透明度', 'opacity-', opacityChoices, s.opacity, 'opacity'),
    );
    if (includeCatActions) {
      items.push(await separator(b));
      const cat = (id: CatAction, text: string) =>
        b.item('MenuItem', { id, text }, () => onCatAction?.(id));
      items.push(await cat('pet', '摸摸'));
      items.push(await cat('feed', '喂食'));
      items.push(await cat('cute', '撒娇'));
    }
    items.push(await separator(b));
    items.push(
      await b.item('MenuItem', { id: 'feedback', text: '意见反馈（测试版）…' }, () => {
        void openPreferenceWindow({ feedback: true });
      }),
    );
    items.push(
      await b.item('MenuItem', { id: 'quit', text: '退出 PurrBox' }, () => {
        void quitApp();
      }),
    );
    const [rid] = await b.item('Menu', { items });
    return { rid, kind: 'Menu', close: () => releaseBuilder(b) };
  } catch (err) {
    await releaseBuilder(b);
    throw err;
  }
}

export async function popupCatMenu(options: PetMenuOptions = {}): Promise<void> {
  const s = getPetSettings();
  const menu = await buildPetMenu(options);
  const label = currentWindowLabel();
  const setOnTop = (value: boolean) =>
    shellInvoke('plugin:window|set_always_on_top', { label, value }).catch(() => {});
  let release!: () => void;
  popupDone = new Promise<void>((resolve) => {
    release = resolve;
  });
  try {
    if (s.alwaysOnTop === true) await setOnTop(false);
    await shellInvoke('plugin:menu|popup', { rid: menu.rid, kind: 'Menu', window: null, at: null });
  } finally {
    if (s.alwaysOnTop === true) await setOnTop(true);
    release();
    // The cat menu is not kept: free it and its items.
    await menu.close();
  }
}

// ---- tray icon -------------------------------------------------------------------------

export async function loadTrayIcon(): Promise<number> {
  try {
    const icon = await shellInvoke<number | null>('plugin:app|default_window_icon');
    if (typeof icon === 'number') return icon;
  } catch {
    // Try the files.
  }
  for (const file of trayIconFiles) {
    try {
      const path = await shellInvoke<string>('plugin:path|resolve_directory', {
        directory: 'Resource',
        path: file,
      });
      return await shellInvoke<number>('plugin:image|from_path', { path });
    } catch {
      // Next one.
    }
  }
  throw new Error('Unable to load tray icon');
}

async function findTray(): Promise<number | undefined> {
  const rid = await shellInvoke<number | null>('plugin:tray|get_by_id', { id: trayId });
  return typeof rid === 'number' ? rid : undefined;
}

async function trayTooltip(): Promise<string> {
  // Either read failing counts as no answer: the identity's own values stand in.
  const name = await readAppName().catch(() => 'PurrBox');
  const version = await readAppVersion().catch(() => '0.6.0');
  return `${name} v${version}`;
}

// The tray menu set on the icon by this page, freed when replaced.
let trayMenu: PetMenu | undefined;

async function setTrayMenu(rid: number, menu: PetMenu): Promise<void> {
  try {
    await shellInvoke('plugin:tray|set_menu', { rid, menu: [menu.rid, menu.kind] });
  } catch (err) {
    await menu.close();
    throw err;
  }
  const old = trayMenu;
  trayMenu = menu;
  await old?.close();
}

export async function refreshTrayMenu(): Promise<void> {
  const rid = await findTray();
  if (rid === undefined) return;
  const menu = await buildPetMenu({ includeCatActions: false });
  await setTrayMenu(rid, menu);
}

export async function applyTrayVisibility(visible: boolean): Promise<void> {
  if (!inShell()) return;
  const rid = await findTray();
  if (rid === undefined) return;
  await shellInvoke('plugin:tray|set_visible', { rid, visible });
}

export async function createOrRefreshTray(): Promise<void> {
  await loadPetSettings();
  const s = getPetSettings();
  const existing = await findTray();
  if (existing !== undefined) {
    await refreshTrayMenu();
    await shellInvoke('plugin:tray|set_visible', { rid: existing, visible: s.trayVisible });
    await shellInvoke('plugin:tray|set_tooltip', { rid: existing, tooltip: await trayTooltip() });
    try {
      const icon = await loadTrayIcon();
      await shellInvoke('plugin:tray|set_icon', { rid: existing, icon });
    } catch {
      // The tray keeps the icon it has.
    }
    return;
  }
  const tooltip = await trayTooltip();
  const menu = await buildPetMenu({ includeCatActions: false });
  let rid: number;
  try {
    const icon = await loadTrayIcon();
    const channel = shellChannel(() => {});
    [rid] = await shellInvoke<[number, string]>('plugin:tray|new', {
      options: {
        id: trayId,
        icon,
        menu: [menu.rid, menu.kind],
        tooltip,
        showMenuOnLeftClick: true,
      },
      handler: channel.id,
    });
  } catch (err) {
    await menu.close();
    throw err;
  }
  const old = trayMenu;
  trayMenu = menu;
  await old?.close();
  await shellInvoke('plugin:tray|set_visible', { rid, visible: s.trayVisible });
}

let traySetUp = false;
let pendingSetUp: Promise<void> | undefined;
let subscribed = false;
let refreshTimer: ReturnType<typeof setTimeout> | undefined;

export function scheduleTrayRefresh(): void {
  if (refreshTimer !== undefined) clearTimeout(refreshTimer);
  refreshTimer = setTimeout(() => {
    refreshTimer = undefined;
    void (async () => {
      await refreshTrayMenu();
      await applyTrayVisibility(getPetSettings().trayVisible);
    })();
  }, 50);
}

export function initTray(): Promise<void> {
  if (!inShell() || traySetUp) return Promise.resolve();
  if (pendingSetUp) return pendingSetUp;
  pendingSetUp = (async () => {
    try {
      await createOrRefreshTray();
      traySetUp = true;
      if (!subscribed) {
        subscribed = true;
        subscribePetSettings(scheduleTrayRefresh);
      }
    } catch (err) {
      console.error('[purrbox] failed to init tray', err);
      traySetUp = false;
      throw err;
    } finally {
      pendingSetUp = undefined;
    }
  })();
  return pendingSetUp;
}
