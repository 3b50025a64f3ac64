// Helpers through which either window's page acts on the cat window "main": the record's
// attributes, click-through under a hidden cat, visibility and position. None of them reports a
// failure.

import { LogicalSize, PhysicalPosition, tryInShell } from '@/shell';
import { petWindowSide, type PetPosition, type PetSettings } from './petSettingsRecord';
import { petWindowSideWithin } from './petWindowGeometry';
import {
  currentWindowLabel,
  findMainWindow,
  keepPetInScreen,
  mainWindow,
  mainWindowLabel,
  monitorOfMain,
  oneAtATime,
  scaleOf,
} from './petWindowLookup';
import { currentRoom, grownFor, setRoom, type Room } from './petWindowRoom';

// ---- hover-hidden state of the cat --------------------------------------------
// While the cat page has faded the cat out under the pointer, the window must
// keep letting input through, whatever passThrough says: an invisible cat
// never swallows clicks. Only the page of "main" knows this state.

let hoverHidden = false;

/** Told by the cat page when it hides or shows the cat under the pointer. */
export function setPetHoverHidden(hidden: boolean): void {
  hoverHidden = hidden;
}

export function isPetHoverHidden(): boolean {
  return hoverHidden;
}

/**
 * The ignore-cursor value an application of `passThrough` should send, or
 * undefined to leave it alone. A page other than "main" cannot see whether
 * the cat is hidden under the pointer, so it only ever turns click-through
 * on; turning it off is left to the page of "main", which applies every
 * stored record again when its broadcast arrives.
 */
function ignoreCursorFor(passThrough: boolean): boolean | undefined {
  if (currentWindowLabel() === mainWindowLabel) return passThrough || hoverHidden;
  return passThrough ? true : undefined;
}

export async function applyPetWindowSettings(settings: PetSettings): Promise<void> {
  // A failure leaves the later attributes for the next application.
  await oneAtATime(() =>
    tryInShell(async () => {
      if (!(await findMainWindow())) return;
      const main = mainWindow();
      // Never larger than the monitor's work area: a cat below the screen cannot be kept in it.
      const monitor = await monitorOfMain();
      const side = monitor
        ? petWindowSideWithin(settings.scale, monitor.workArea.size, scaleOf(monitor))
        : petWindowSide(settings.scale);
      // Grown for a dialog: the record changes where the window goes back to, and the grown
      // window follows the cat, but never shrinks under the dialog.
      let grown: Room | null = null;
      const room = currentRoom();
      if (room) {
        if (!monitor) return;
        const f = scaleOf(monitor);
        const home = {
          x: settings.position?.x ?? room.home.x,
          y: settings.position?.y ?? room.home.y,
          width: side * f,
          height: side * f,
        };
        const { rect, noticeSide } = grownFor(home, room.need, monitor);
        grown = { ...room, home, grown: rect, noticeSide, scaleFactor: f };
        await main.setSize(new LogicalSize(grown.grown.width / f, grown.grown.height / f));
      } else {
        await main.setSize(new LogicalSize(side, side));
      }
      await main.setAlwaysOnTop(settings.alwaysOnTop);
      const ignore = ignoreCursorFor(Boolean(settings.passThrough));
      if (ignore !== undefined) await main.setIgnoreCursorEvents(ignore);
      await main.setSkipTaskbar(!settings.taskbarVisible);
      await (settings.visible ? main.show() : main.hide());
      if (grown) {
        await main.setPosition(new PhysicalPosition(grown.grown.x, grown.grown.y));
        setRoom(grown);
      } else if (settings.position) {
        const { x, y } = settings.position;
        await main.setPosition(new PhysicalPosition(x, y));
        if (settings.keepInScreen) await keepPetInScreen();
      }
    }),
  );
}

export async function setPetIgnoreCursor(ignore: boolean): Promise<void> {
  await tryInShell(() => mainWindow().setIgnoreCursorEvents(ignore));
}

export async function setPetWindowVisible(visible: boolean): Promise<void> {
  await tryInShell(() => (visible ? mainWindow().show() : mainWindow().hide()));
}

export async function getPetWindowPosition(): Promise<PetPosition | undefined> {
  return tryInShell(async () => {
    if (!(await findMainWindow())) return undefined;
    const { x, y } = await mainWindow().outerPosition();
    if (typeof x !== 'number' || typeof y !== 'number') return undefined;
    // Grown for a dialog: where the cat's own window stands, not the grown one.
    const room = currentRoom();
    if (room) return { x: x + room.home.x - room.grown.x, y: y + room.home.y - room.grown.y };
    return { x, y };
  });
}
