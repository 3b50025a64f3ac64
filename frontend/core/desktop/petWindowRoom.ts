// Room for the cat page's dialogs and notices, which a small cat window would cut: while one
// shows, the window grows round the cat, inside the work area, and goes back to its own size and
// place after; the stored position and scale never see the grown window. Only the page of "main"
// grows it.

import { LogicalSize, PhysicalPosition, tryInShell, type Monitor } from '@/shell';
import { getPetSettings } from './settings';
import { grownPetRoom, type Extent, type GrownRoom, type NoticeSide, type Rect } from './petWindowGeometry';
import { findMainWindow, keepPetInScreen, mainWindow, oneAtATime, scaleOf, workAreaOf } from './petWindowLookup';

/** What the page asks room for (logical pixels): its open dialog, and the band of its notices. */
export interface RoomNeed {
  /** The dialog with its margins, or null when none is open. */
  dialog: Extent | null;
  /** The notices with their margins: `noticeBandEdge` on the far side, `noticeBandGap` next to
   * what they belong to; 0 × 0 when none shows. */
  band: Extent;
}

/** The notices' distance from the window's edge, and from the dialog or the cat (page pixels). */
export const noticeBandEdge = 24;
export const noticeBandGap = 12;

export interface Room {
  /** The cat's own window (physical pixels): where it goes back to. */
  home: Rect;
  need: RoomNeed;
  /** The grown window (physical pixels). */
  grown: Rect;
  noticeSide: NoticeSide;
  scaleFactor: number;
}

/** Where the cat is drawn in the grown window, and where the notices and the dialog go, in page pixels. */
export interface PetCatBox {
  left: number;
  top: number;
  width: number;
  height: number;
  /** The top of the notice list. */
  noticeTop: number;
  /** Kept free above the dialog for the notices (0 without notices or dialog). */
  dialogInsetTop: number;
}

let room: Room | null = null;
let catBox: PetCatBox | null = null;
const catBoxListeners = new Set<() => void>();

/** The grown window, or null while the window is the cat's own. */
export function currentRoom(): Room | null {
  return room;
}

function boxOf(next: Room): PetCatBox {
  const f = next.scaleFactor;
  const left = (next.home.x - next.grown.x) / f;
  const top = (next.home.y - next.grown.y) / f;
  const width = next.home.width / f;
  const height = next.home.height / f;
  const band = next.need.band.height;
  return {
    left,
    top,
    width,
    height,
    // Below the cat, or as low as the window lets it where the cat fills the window's height.
    noticeTop:
      next.noticeSide === 'below' && !next.need.dialog
        ? Math.min(top + height + noticeBandGap, next.grown.height / f - band + noticeBandGap)
        : noticeBandEdge,
    dialogInsetTop: next.need.dialog && band > 0 ? band : 0,
  };
}

const sameBox = (a: PetCatBox | null, b: PetCatBox | null) =>
  a === b || (!!a && !!b && (Object.keys(a) as (keyof PetCatBox)[]).every((k) => a[k] === b[k]));

export function setRoom(next: Room | null): void {
  room = next;
  const box = next && boxOf(next);
  if (sameBox(box, catBox)) return;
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

export function grownFor(home: Rect, need: RoomNeed, monitor: Monitor): GrownRoom {
  const f = scaleOf(monitor);
  const times = (e: Extent) => ({ width: e.width * f, height: e.height * f });
  return grownPetRoom(home, need.dialog && times(need.dialog), times(need.band), workAreaOf(monitor));
}

/**
 * Makes the cat window large enough for `need` (logical pixels), round the cat and inside the
 * work area, the notices beside the dialog or the cat and over neither, until `restorePetWindow`.
 * Asked again while grown, it grows or shrinks to the new need.
 */
export async function growPetWindow(need: RoomNeed): Promise<void> {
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
      const { rect: grown, noticeSide } = grownFor(home, need, monitor);
      const f = scaleOf(monitor);
      await main.setSize(new LogicalSize(grown.width / f, grown.height / f));
      await main.setPosition(new PhysicalPosition(grown.x, grown.y));
      setRoom({ home, need, grown, noticeSide, scaleFactor: f });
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
