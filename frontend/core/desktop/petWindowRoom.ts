// Room for the cat page's dialogs and notices, which a small cat window would cut: while one
// shows, the window grows round the cat, inside the work area, and goes back to its own size and
// place after; the stored position and scale never see the grown window. Only the page of "main"
// grows it.

import { LogicalSize, PhysicalPosition, tryInShell, type Monitor } from '@/shell';
import { getPetSettings } from './settings';
import { grownPetWindow, type Extent, type Rect } from './petWindowGeometry';
import { findMainWindow, keepPetInScreen, mainWindow, oneAtATime, scaleOf, workAreaOf } from './petWindowLookup';

export interface Room {
  /** The cat's own window (physical pixels): where it goes back to. */
  home: Rect;
  /** What the page asked room for (logical pixels). */
  need: Extent;
  /** The grown window (physical pixels). */
  grown: Rect;
  scaleFactor: number;
}

/** Where the cat is drawn in the grown window, in page pixels. */
export interface PetCatBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

let room: Room | null = null;
let catBox: PetCatBox | null = null;
const catBoxListeners = new Set<() => void>();

/** The grown window, or null while the window is the cat's own. */
export function currentRoom(): Room | null {
  return room;
}

export function setRoom(next: Room | null): void {
  room = next;
  const f = next?.scaleFactor ?? 1;
  const box = next && {
    left: (next.home.x - next.grown.x) / f,
    top: (next.home.y - next.grown.y) / f,
    width: next.home.width / f,
    height: next.home.height / f,
  };
  const same =
    box === catBox ||
    (box && catBox && box.left === catBox.left && box.top === catBox.top && box.width === catBox.width && box.height === catBox.height);
  if (same) return;
  catBox = box;
  for (const listener of [...catBoxListeners]) listener();
}

/** The cat's place in the grown window, or null while the window is the cat's own. */
export function petCatBox(): PetCatBox | null {
  return catBox;
}

export function subscribePetCatBox(listener: () => void): () => void {
  catBoxListeners.add(listener);
  return () => {
    catBoxListeners.delete(listener);
  };
}

export function grownFor(home: Rect, need: Extent, monitor: Monitor): Rect {
  const f = scaleOf(monitor);
  return grownPetWindow(home, { width: need.width * f, height: need.height * f }, workAreaOf(monitor));
}

/**
 * Makes the cat window at least `need` (logical pixels) large, round the cat and inside the work
 * area, until `restorePetWindow`. Asked again while grown, it grows or shrinks to the new need.
 */
export async function growPetWindow(need: Extent): Promise<void> {
  await oneAtATime(() =>
    tryInShell(async () => {
      if (!(await findMainWindow())) return;
      const main = mainWindow();
      const monitor = await main.currentMonitor();
      if (!monitor) return;
      let home = room?.home;
      if (!home) {
        const [at, size] = await Promise.all([main.outerPosition(), main.outerSize()]);
        home = { x: at.x, y: at.y, width: size.width, height: size.height };
      }
      const grown = grownFor(home, need, monitor);
      const f = scaleOf(monitor);
      await main.setSize(new LogicalSize(grown.width / f, grown.height / f));
      await main.setPosition(new PhysicalPosition(grown.x, grown.y));
      setRoom({ home, need, grown, scaleFactor: f });
    }),
  );
}

/** Gives the grown cat window back its own size and place; nothing when it is not grown. */
export async function restorePetWindow(): Promise<void> {
  await oneAtATime(() =>
    tryInShell(async () => {
      const was = room;
      if (!was) return;
      try {
        if (!(await findMainWindow())) return;
        const main = mainWindow();
        const f = was.scaleFactor;
        await main.setSize(new LogicalSize(was.home.width / f, was.home.height / f));
        await main.setPosition(new PhysicalPosition(was.home.x, was.home.y));
        const s = getPetSettings();
        if (s.position && s.keepInScreen) await keepPetInScreen();
      } finally {
        setRoom(null);
      }
    }),
  );
}
