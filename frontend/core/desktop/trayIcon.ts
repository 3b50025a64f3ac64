// The tray icon "purrbox-tray": set up once per page, its menu (the tray menu of menus.ts)
// rebuilt after every settings publication; whether the desktop shows it, and what a second start
// of the program brings up.

import {
  Image,
  TrayIcon,
  defaultWindowIcon,
  isInShell,
  listen,
  onTrayHosted,
  resolveResource,
} from '@/shell';
import { getPetSettings, loadPetSettings, subscribePetSettings } from './settings';
import { startedAgainEvent } from './petWindowLookup';
import { openPreferenceWindow } from './preferenceWindow';
import { compiledVersion, readAppName, readAppVersion } from './app';
import { buildPetMenu, chooseSettings, type PetMenu } from './menus';

export const trayId = 'purrbox-tray';
const trayIconFiles = ['icons/icon.ico', 'icons/32x32.png', 'icons/128x128.png'];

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
  // Either read failing counts as no answer: the product's name and the build's version stand in.
  const name = await readAppName().catch(() => 'PurrBox');
  const version = await readAppVersion().catch(() => compiledVersion);
  return `${name} v${version}`;
}

// The tray menu set on the icon by this page, freed when replaced.
let trayMenu: PetMenu | undefined;

/** Keeps `menu` as the one on the icon and frees the one it replaces. */
async function keepTrayMenu(menu: PetMenu): Promise<void> {
  const old = trayMenu;
  trayMenu = menu;
  await old?.close();
}

async function setTrayMenu(tray: TrayIcon, menu: PetMenu): Promise<void> {
  try {
    await tray.setMenu(menu.menu);
  } catch (err) {
    await menu.close();
    throw err;
  }
  await keepTrayMenu(menu);
}

// Work on the tray, one job at a time: a menu built from an older record never lands over one
// built from a newer record (each build takes many commands, and their answers can be slow).
let trayWork: Promise<void> = Promise.resolve();

function queueTrayWork(job: () => Promise<void>): Promise<void> {
  const run = trayWork.then(job);
  trayWork = run.catch(() => {});
  return run;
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
  await keepTrayMenu(menu);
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
    void queueTrayWork(async () => {
      await refreshTrayMenu();
      await applyTrayVisibility(getPetSettings().trayVisible);
    }).catch((err) => console.error('[purrbox] failed to refresh the tray', err));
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
 * to the settings: the preference window comes up too, at the click-through switch when that
 * is what holds the cat.
 */
export async function followSecondStart(): Promise<() => void> {
  if (!isInShell()) return () => {};
  const stop = await listen(startedAgainEvent, () => {
    const s = getPetSettings();
    if (!s.visible) void chooseSettings({ visible: true });
    if (s.passThrough) void openPreferenceWindow({ setting: 'passThrough' });
    else if (!s.trayVisible || trayHosted !== true) void openPreferenceWindow();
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
      await queueTrayWork(createOrRefreshTray);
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
