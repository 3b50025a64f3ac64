// The tray icon "purrbox-tray" and the two menus built from the settings
// record: the tray menu and the cat menu (the tray menu plus pet, feed, cute).

import {
  CheckMenuItem,
  Image,
  Menu,
  MenuItem,
  PredefinedMenuItem,
  Submenu,
  TrayIcon,
  Window,
  defaultWindowIcon,
  isInShell,
  listen,
  onTrayHosted,
  resolveResource,
  type MenuItemLike,
} from '@/shell';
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
  startedAgainEvent,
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

/** A menu made in the shell; `close` frees it and every item inside. */
export interface PetMenu {
  menu: Menu;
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
  made: (MenuItemLike | Menu)[];
  keep<T extends MenuItemLike | Menu>(item: T): T;
}

function newBuilder(): Builder {
  const builder: Builder = {
    made: [],
    keep(item) {
      builder.made.push(item);
      return item;
    },
  };
  return builder;
}

async function releaseBuilder(builder: Builder): Promise<void> {
  const items = builder.made.splice(0).reverse();
  await Promise.all(items.map((item) => item.close().catch(() => {})));
}

async function choiceSubmenu(
  b: Builder,
  text: string,
  prefix: string,
  choices: readonly number[],
  value: number,
  field: 'scale' | 'opacity',
): Promise<Submenu> {
  const items: MenuItemLike[] = [];
  for (const choice of choices) {
    items.push(
      b.keep(
        await CheckMenuItem.new({
          id: `${prefix}${choice}`,
          text: `${choice}%`,
          checked: Math.round(value) === choice,
          action: () => void chooseSettings({ [field]: choice }),
        }),
      ),
    );
  }
  return b.keep(await Submenu.new({ text, items }));
}

async function separator(b: Builder): Promise<PredefinedMenuItem> {
  return b.keep(await PredefinedMenuItem.new({ item: 'Separator' }));
}

async function item(b: Builder, id: string, text: string, action: () => void): Promise<MenuItem> {
  return b.keep(await MenuItem.new({ id, text, action }));
}

async function check(b: Builder, id: string, text: string, checked: boolean, action: () => void): Promise<CheckMenuItem> {
  return b.keep(await CheckMenuItem.new({ id, text, checked, action }));
}

export async function buildPetMenu(options: PetMenuOptions = {}): Promise<PetMenu> {
  const includeCatActions = options.includeCatActions ?? true;
  const onCatAction = options.onCatAction;
  const s = getPetSettings();
  const b = newBuilder();
  try {
    const items: MenuItemLike[] = [];
    items.push(
      await item(b, 'preferences', '偏好设置…', () => {
        void openPreferenceWindow();
      }),
    );
    items.push(
      await item(b, 'toggle-visible', s.visible ? '隐藏猫咪' : '显示猫咪', () => {
        const visible = !getPetSettings().visible;
        void (async () => {
          await chooseSettings({ visible });
          await setPetWindowVisible(visible);
        })();
      }),
    );
    items.push(await separator(b));
    items.push(
      await check(b, 'pass-through', '鼠标穿透', Boolean(s.passThrough), () => {
        void chooseSettings({ passThrough: !getPetSettings().passThrough });
      }),
    );
    items.push(
      await check(b, 'always-on-top', '始终置顶', Boolean(s.alwaysOnTop), () => {
        void chooseSettings({ alwaysOnTop: !getPetSettings().alwaysOnTop });
      }),
    );
    items.push(await choiceSubmenu(b, '窗口大小', 'scale-', scaleChoices, s.scale, 'scale'));
    items.push(await choiceSubmenu(b, '不透明度', 'opacity-', opacityChoices, s.opacity, 'opacity'));
    if (includeCatActions) {
      items.push(await separator(b));
      const cat = (id: CatAction, text: string) => item(b, id, text, () => onCatAction?.(id));
      items.push(await cat('pet', '摸摸'));
      items.push(await cat('feed', '喂食'));
      items.push(await cat('cute', '撒娇'));
    }
    items.push(await separator(b));
    items.push(
      await item(b, 'feedback', '意见反馈（测试版）…', () => {
        void openPreferenceWindow({ feedback: true });
      }),
    );
    items.push(
      await item(b, 'quit', '退出 PurrBox', () => {
        void quitApp();
      }),
    );
    const menu = b.keep(await Menu.new({ items }));
    return { menu, close: () => releaseBuilder(b) };
  } catch (err) {
    await releaseBuilder(b);
    throw err;
  }
}

export async function popupCatMenu(options: PetMenuOptions = {}): Promise<void> {
  const s = getPetSettings();
  const menu = await buildPetMenu(options);
  const here = new Window(currentWindowLabel());
  const setOnTop = (value: boolean) => here.setAlwaysOnTop(value).catch(() => {});
  let release!: () => void;
  popupDone = new Promise<void>((resolve) => {
    release = resolve;
  });
  try {
    if (s.alwaysOnTop === true) await setOnTop(false);
    await menu.menu.popup();
  } finally {
    if (s.alwaysOnTop === true) await setOnTop(true);
    release();
    // The cat menu is not kept: free it and its items.
    await menu.close();
  }
}

// ---- tray icon -------------------------------------------------------------------------

export async function loadTrayIcon(): Promise<Image> {
  try {
    const icon = await defaultWindowIcon();
    if (icon) return icon;
  } catch {
    // Try the files.
  }
  for (const file of trayIconFiles) {
    try {
      return await Image.fromPath(await resolveResource(file));
    } catch {
      // Next one.
    }
  }
  throw new Error('Unable to load tray icon');
}

async function findTray(): Promise<TrayIcon | undefined> {
  return (await TrayIcon.getById(trayId)) ?? undefined;
}

async function trayTooltip(): Promise<string> {
  // Either read failing counts as no answer: the identity's own values stand in.
  const name = await readAppName().catch(() => 'PurrBox');
  const version = await readAppVersion().catch(() => '0.6.0');
  return `${name} v${version}`;
}

// The tray menu set on the icon by this page, freed when replaced.
let trayMenu: PetMenu | undefined;

async function setTrayMenu(tray: TrayIcon, menu: PetMenu): Promise<void> {
  try {
    await tray.setMenu(menu.menu);
  } catch (err) {
    await menu.close();
    throw err;
  }
  const old = trayMenu;
  trayMenu = menu;
  await old?.close();
}

export async function refreshTrayMenu(): Promise<void> {
  const tray = await findTray();
  if (tray === undefined) return;
  const menu = await buildPetMenu({ includeCatActions: false });
  await setTrayMenu(tray, menu);
}

export async function applyTrayVisibility(visible: boolean): Promise<void> {
  if (!isInShell()) return;
  const tray = await findTray();
  if (tray === undefined) return;
  await tray.setVisible(visible);
}

export async function createOrRefreshTray(): Promise<void> {
  await loadPetSettings();
  const s = getPetSettings();
  const existing = await findTray();
  if (existing !== undefined) {
    await refreshTrayMenu();
    await existing.setVisible(s.trayVisible);
    await existing.setTooltip(await trayTooltip());
    try {
      await existing.setIcon(await loadTrayIcon());
    } catch {
      // The tray keeps the icon it has.
    }
    return;
  }
  const tooltip = await trayTooltip();
  const menu = await buildPetMenu({ includeCatActions: false });
  let tray: TrayIcon;
  try {
    const icon = await loadTrayIcon();
    tray = await TrayIcon.new({ id: trayId, icon, menu: menu.menu, tooltip, showMenuOnLeftClick: true });
  } catch (err) {
    await menu.close();
    throw err;
  }
  const old = trayMenu;
  trayMenu = menu;
  await old?.close();
  await tray.setVisible(s.trayVisible);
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

// ---- whether the desktop shows the tray ---------------------------------------------------
// The shell tells this page once it has the icon, and again on every change; unknown before.

let trayHosted: boolean | undefined;
const hostedListeners = new Set<() => void>();
let hostedListening: Promise<void> | undefined;

/** Whether this desktop has a tray to show the icon in; undefined while not known. */
export function isTrayHosted(): boolean | undefined {
  return trayHosted;
}

export function subscribeTrayHosted(listener: () => void): () => void {
  hostedListeners.add(listener);
  return () => void hostedListeners.delete(listener);
}

function listenTrayHosted(): Promise<void> {
  hostedListening ??= onTrayHosted(({ id, hosted }) => {
    if (id !== trayId || hosted === trayHosted) return;
    trayHosted = hosted;
    for (const listener of [...hostedListeners]) listener();
  }).then(
    () => {},
    () => {
      hostedListening = undefined;
    },
  );
  return hostedListening;
}

/**
 * A second start has shown the cat: the settings and the tray's "隐藏猫咪" follow. Where no
 * tray icon shows, or the cat lets clicks through to what lies below, the user has no other way
 * to the settings: the preference window comes up too.
 */
export async function followSecondStart(): Promise<() => void> {
  if (!isInShell()) return () => {};
  const stop = await listen(startedAgainEvent, () => {
    const s = getPetSettings();
    if (!s.visible) void chooseSettings({ visible: true });
    if (s.passThrough || !s.trayVisible || trayHosted !== true) void openPreferenceWindow();
  });
  return () => void stop().catch(() => {});
}

export function initTray(): Promise<void> {
  if (!isInShell() || traySetUp) return Promise.resolve();
  if (pendingSetUp) return pendingSetUp;
  pendingSetUp = (async () => {
    try {
      // Before the icon is looked up: the shell tells a page about the tray when it gets the icon.
      await listenTrayHosted();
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
