// The two menus built from the settings record, both made by one builder: the tray menu and the
// cat menu (the tray menu plus pet, feed, cute), and the settings actions their items run.

import {
  CheckMenuItem,
  Menu,
  MenuItem,
  PredefinedMenuItem,
  Submenu,
  Window,
  type MenuItemLike,
} from '@/shell';
import { getPetSettings, updatePetSettings } from './settings';
import type { PetSettings, PetSettingsPatch } from './petSettingsRecord';
import { applyPetWindowSettings, setPetWindowVisible } from './petWindow';
import { currentWindowLabel } from './petWindowLookup';
import { openPreferenceWindow } from './preferenceWindow';
import { quitApp } from './app';

export const scaleChoices = [50, 75, 100, 125, 150] as const;
export const opacityChoices = [25, 50, 75, 100] as const;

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
export function chooseSettings(patch: PetSettingsPatch): Promise<unknown> {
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
