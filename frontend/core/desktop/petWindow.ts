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
import { petWindowSide, type PetPosition, type PetSettings } from './settings';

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

export async function applyPetWindowSettings(settings: PetSettings): Promise<void> {
  // A failure leaves the later attributes for the next application.
  await tryInShell(async () => {
    if (!(await findMainWindow())) return;
    const main = mainWindow();
    const side = petWindowSide(settings.scale);
    await main.setSize(new LogicalSize(side, side));
    await main.setAlwaysOnTop(settings.alwaysOnTop);
    const ignore = ignoreCursorFor(Boolean(settings.passThrough));
    if (ignore !== undefined) await main.setIgnoreCursorEvents(ignore);
    await main.setSkipTaskbar(!settings.taskbarVisible);
    await (settings.visible ? main.show() : main.hide());
    if (settings.position) {
      const { x, y } = settings.position;
      await main.setPosition(new PhysicalPosition(x, y));
      if (settings.keepInScreen) await keepPetInScreen();
    }
  });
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
    return typeof x === 'number' && typeof y === 'number' ? { x, y } : undefined;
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
    const x = L / f + W / f - w / f - 16;
    const y = T / f + H / f - h / f - 16;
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
