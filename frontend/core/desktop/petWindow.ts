// Helpers through which either window's page acts on the two shell windows.
// None of them reports a failure except readAppName and readAppVersion.

import {
  LogicalPosition,
  LogicalSize,
  PhysicalPosition,
  Window,
  currentLabel,
  emit,
  emitTo,
  exit,
  getAppName,
  getAppVersion,
  getWindowByLabel,
  isInShell,
  mainWindowLabel,
  preferenceWindowLabel,
  tryInShell,
  type Monitor,
} from '@/shell';
import { getPetSettings, petWindowSide, type PetPosition, type PetSettings } from './settings';
import { grownPetRoom, petWindowSideWithin, type Extent, type GrownRoom, type NoticeSide, type Rect } from './petWindowGeometry';

export { mainWindowLabel, preferenceWindowLabel };
export const openFeedbackEvent = 'purrbox-open-feedback';
/** Sent to window "preference" with the name of a setting to show. */
export const openSettingEvent = 'purrbox-open-setting';
/** The settings the preference window can be opened at. */
export type ShownSetting = 'passThrough';
/** Sent by the shell to window "main" once a second start has shown it. */
export const startedAgainEvent = 'purrbox-started-again';

export function currentWindowLabel(): string {
  return currentLabel() ?? mainWindowLabel;
}

const mainWindow = () => new Window(mainWindowLabel);

async function windowListed(label: string): Promise<boolean> {
  return (await getWindowByLabel(label)) !== null;
}

/** The label of "main" when the shell has it, else undefined. */
export async function findMainWindow(): Promise<string | undefined> {
  if (!isInShell()) return undefined;
  try {
    if (await windowListed(mainWindowLabel)) return mainWindowLabel;
  } catch {
    return undefined;
  }
  return currentWindowLabel() === mainWindowLabel ? mainWindowLabel : undefined;
}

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

// ---- room for the cat page's dialogs and notices ------------------------------------
// A dialog or a notice drawn in a small cat window would be cut. While one shows, the window
// grows round the cat, inside the work area, and goes back to its own size and place after;
// the stored position and scale never see the grown window. Only the page of "main" grows it.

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

interface Room {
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

function setRoom(next: Room | null): void {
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

// Growing, going back and applying a record each read the window and then set it: one at a
// time, so that none of them sets what another has just read as stale.
let geometryTail: Promise<unknown> = Promise.resolve();
function oneAtATime<T>(step: () => Promise<T>): Promise<T> {
  const run = geometryTail.then(step, step);
  geometryTail = run.catch(() => {});
  return run;
}

const workAreaOf = (monitor: Monitor): Rect => ({
  x: monitor.workArea.position.x,
  y: monitor.workArea.position.y,
  width: monitor.workArea.size.width,
  height: monitor.workArea.size.height,
});
const scaleOf = (monitor: Monitor) => (monitor.scaleFactor > 0 ? monitor.scaleFactor : 1);

async function monitorOfMain(): Promise<Monitor | null> {
  try {
    return await mainWindow().currentMonitor();
  } catch {
    return null;
  }
}

function grownFor(home: Rect, need: RoomNeed, monitor: Monitor): GrownRoom {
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
    if (room) return { x: x + room.home.x - room.grown.x, y: y + room.home.y - room.grown.y };
    return { x, y };
  });
}

async function mainWindowGeometry(): Promise<{ monitor: Monitor; width: number; height: number } | undefined> {
  if (!(await findMainWindow())) return undefined;
  const monitor = await mainWindow().currentMonitor();
  if (!monitor) return undefined;
  const { width, height } = await mainWindow().outerSize();
  return { monitor, width, height };
}

export async function keepPetInScreen(): Promise<void> {
  // Left where it is when anything fails.
  await tryInShell(async () => {
    const geometry = await mainWindowGeometry();
    if (!geometry) return;
    const pos = await mainWindow().outerPosition();
    const { width: w, height: h } = geometry;
    const { x: L, y: T } = geometry.monitor.workArea.position;
    const { width: W, height: H } = geometry.monitor.workArea.size;
    const x = Math.min(Math.max(pos.x, L), Math.max(L, L + W - w));
    const y = Math.min(Math.max(pos.y, T), Math.max(T, T + H - h));
    if (x !== pos.x || y !== pos.y) await mainWindow().setPosition(new PhysicalPosition(x, y));
  });
}

export async function placePetWindowDefault(): Promise<void> {
  await tryInShell(async () => {
    const geometry = await mainWindowGeometry();
    if (!geometry) return;
    const f = geometry.monitor.scaleFactor;
    const { width: w, height: h } = geometry;
    const { x: L, y: T } = geometry.monitor.workArea.position;
    const { width: W, height: H } = geometry.monitor.workArea.size;
    // A cat as large as the work area still starts inside it.
    const x = Math.max(L / f, L / f + W / f - w / f - 16);
    const y = Math.max(T / f, T / f + H / f - h / f - 16);
    await mainWindow().setPosition(new LogicalPosition(x, y));
  });
}

async function sendToPreference(event: string, payload?: unknown): Promise<void> {
  try {
    await emitTo(preferenceWindowLabel, event, payload);
  } catch {
    await emit(event, payload);
  }
}

/** Sent once at once and once more a moment later, for a page that was not listening yet. */
async function sendTwice(event: string, payload?: unknown): Promise<void> {
  await sendToPreference(event, payload);
  setTimeout(() => {
    sendToPreference(event, payload).catch(() => {});
  }, 200);
}

export interface OpenPreferenceOptions {
  feedback?: boolean;
  /** Opened on the section that holds this setting, its control in view. */
  setting?: ShownSetting;
}

export async function openPreferenceWindow(options: OpenPreferenceOptions = {}): Promise<void> {
  const feedback = options.feedback === true;
  if (!isInShell()) {
    window.location.assign(feedback ? '/preference?feedback=1' : '/preference');
    return;
  }
  // On failure the preference window stays as it was.
  await tryInShell(async () => {
    if (!(await windowListed(preferenceWindowLabel))) return;
    const preference = new Window(preferenceWindowLabel);
    await preference.show();
    await preference.setFocus();
    if (options.setting) await sendTwice(openSettingEvent, options.setting);
    if (feedback) await sendTwice(openFeedbackEvent);
  });
}

export async function quitApp(): Promise<void> {
  if (!isInShell()) {
    window.close();
    return;
  }
  await tryInShell(() => exit(0));
}

/** Fails outside the shell too: the callers take a failure as no answer. */
export async function readAppName(): Promise<string> {
  return String(await getAppName());
}

export async function readAppVersion(): Promise<string> {
  return String(await getAppVersion());
}
