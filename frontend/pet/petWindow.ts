// Helpers through which either window's page acts on the two shell windows.
// None of them reports a failure except readAppName and readAppVersion.

import { inShell, shellInvoke, shellLabel } from './shellPort';
import { petWindowSide, type PetPosition, type PetSettings } from './settings';

export const mainWindowLabel = 'main';
export const preferenceWindowLabel = 'preference';
export const openFeedbackEvent = 'purrbox-open-feedback';

interface PhysicalSize {
  width: number;
  height: number;
}

export interface MonitorRecord {
  name: string | null;
  scaleFactor: number;
  position: PetPosition;
  size: PhysicalSize;
  workArea: { position: PetPosition; size: PhysicalSize };
}

export function currentWindowLabel(): string {
  return shellLabel() ?? mainWindowLabel;
}

async function windowListed(label: string): Promise<boolean> {
  const labels = await shellInvoke<unknown>('plugin:window|get_all_windows', {});
  return Array.isArray(labels) && labels.includes(label);
}

/** The label of "main" when the shell has it, else undefined. */
export async function findMainWindow(): Promise<string | undefined> {
  if (!inShell()) return undefined;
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

function windowCall(cmd: string, args: object = {}): Promise<unknown> {
  return shellInvoke(`plugin:window|${cmd}`, { label: mainWindowLabel, ...args });
}

export async function applyPetWindowSettings(settings: PetSettings): Promise<void> {
  try {
    const main = await findMainWindow();
    if (!main) return;
    const side = petWindowSide(settings.scale);
    await windowCall('set_size', { value: { Logical: { width: side, height: side } } });
    await windowCall('set_always_on_top', { value: settings.alwaysOnTop });
    const ignore = ignoreCursorFor(Boolean(settings.passThrough));
    if (ignore !== undefined) await windowCall('set_ignore_cursor_events', { value: ignore });
    await windowCall('set_skip_taskbar', { value: !settings.taskbarVisible });
    await windowCall(settings.visible ? 'show' : 'hide');
    if (settings.position) {
      const { x, y } = settings.position;
      await windowCall('set_position', { value: { Physical: { x, y } } });
      if (settings.keepInScreen) await keepPetInScreen();
    }
  } catch {
    // The later attributes wait for the next application.
  }
}

export async function setPetIgnoreCursor(ignore: boolean): Promise<void> {
  if (!inShell()) return;
  try {
    await windowCall('set_ignore_cursor_events', { value: ignore });
  } catch {
    // The next application sets it again.
  }
}

export async function setPetWindowVisible(visible: boolean): Promise<void> {
  if (!inShell()) return;
  try {
    await windowCall(visible ? 'show' : 'hide');
  } catch {
    // Nothing to tell the user.
  }
}

export async function getPetWindowPosition(): Promise<PetPosition | undefined> {
  try {
    const main = await findMainWindow();
    if (!main) return undefined;
    const pos = await windowCall('outer_position');
    const { x, y } = pos as PetPosition;
    return typeof x === 'number' && typeof y === 'number' ? { x, y } : undefined;
  } catch {
    return undefined;
  }
}

async function mainWindowGeometry(): Promise<
  { monitor: MonitorRecord; size: PhysicalSize } | undefined
> {
  const main = await findMainWindow();
  if (!main) return undefined;
  const monitor = (await windowCall('current_monitor')) as MonitorRecord | null;
  if (!monitor) return undefined;
  const size = (await windowCall('outer_size')) as PhysicalSize;
  return { monitor, size };
}

export async function keepPetInScreen(): Promise<void> {
  try {
    const geometry = await mainWindowGeometry();
    if (!geometry) return;
    const pos = (await windowCall('outer_position')) as PetPosition;
    const { width: w, height: h } = geometry.size;
    const { x: L, y: T } = geometry.monitor.workArea.position;
    const { width: W, height: H } = geometry.monitor.workArea.size;
    const x = Math.min(Math.max(pos.x, L), Math.max(L, L + W - w));
    const y = Math.min(Math.max(pos.y, T), Math.max(T, T + H - h));
    if (x !== pos.x || y !== pos.y) {
      await windowCall('set_position', { value: { Physical: { x, y } } });
    }
  } catch {
    // Left where it is.
  }
}

export async function placePetWindowDefault(): Promise<void> {
  try {
    const geometry = await mainWindowGeometry();
    if (!geometry) return;
    const f = geometry.monitor.scaleFactor;
    const { width: w, height: h } = geometry.size;
    const { x: L, y: T } = geometry.monitor.workArea.position;
    const { width: W, height: H } = geometry.monitor.workArea.size;
    const x = L / f + W / f - w / f - 16;
    const y = T / f + H / f - h / f - 16;
    await windowCall('set_position', { value: { Logical: { x, y } } });
  } catch {
    // Left where it is.
  }
}

async function sendOpenFeedback(): Promise<void> {
  try {
    await shellInvoke('plugin:event|emit_to', {
      target: { kind: 'AnyLabel', label: preferenceWindowLabel },
      event: openFeedbackEvent,
      payload: null,
    });
  } catch {
    await shellInvoke('plugin:event|emit', { event: openFeedbackEvent, payload: null });
  }
}

export interface OpenPreferenceOptions {
  feedback?: boolean;
}

export async function openPreferenceWindow(options: OpenPreferenceOptions = {}): Promise<void> {
  const feedback = options.feedback === true;
  if (!inShell()) {
    window.location.assign(feedback ? '/preference?feedback=1' : '/preference');
    return;
  }
  try {
    if (!(await windowListed(preferenceWindowLabel))) return;
    const call = (cmd: string) =>
      shellInvoke(`plugin:window|${cmd}`, { label: preferenceWindowLabel });
    await call('show');
    await call('set_focus');
    if (!feedback) return;
    await sendOpenFeedback();
    // Once more a moment later, for a page that was not listening yet.
    setTimeout(() => {
      sendOpenFeedback().catch(() => {});
    }, 200);
  } catch {
    // The preference window stays as it was.
  }
}

export async function quitApp(): Promise<void> {
  if (!inShell()) {
    window.close();
    return;
  }
  try {
    await shellInvoke('plugin:process|exit', { code: 0 });
  } catch {
    // Nothing left to tell.
  }
}

export async function readAppName(): Promise<string> {
  return String(await shellInvoke('plugin:app|name'));
}

export async function readAppVersion(): Promise<string> {
  return String(await shellInvoke('plugin:app|version'));
}
