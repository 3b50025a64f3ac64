// Finding the two shell windows, and the cat window's place in its monitor's work area: the
// base the other window helpers build on. None of them reports a failure.

import {
  LogicalPosition,
  PhysicalPosition,
  Window,
  currentLabel,
  getWindowByLabel,
  isInShell,
  mainWindowLabel,
  preferenceWindowLabel,
  tryInShell,
  type Monitor,
} from '@/shell';
import type { Rect } from './petWindowGeometry';

export { mainWindowLabel, preferenceWindowLabel };
/** Sent by the shell to window "main" once a second start has shown it. */
export const startedAgainEvent = 'purrbox-started-again';

export function currentWindowLabel(): string {
  return currentLabel() ?? mainWindowLabel;
}

export const mainWindow = () => new Window(mainWindowLabel);

export async function windowListed(label: string): Promise<boolean> {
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

// Growing, going back and applying a record each read the window and then set it: one at a
// time, so that none of them sets what another has just read as stale.
let geometryTail: Promise<unknown> = Promise.resolve();
export function oneAtATime<T>(step: () => Promise<T>): Promise<T> {
  const run = geometryTail.then(step, step);
  geometryTail = run.catch(() => {});
  return run;
}

export const workAreaOf = (monitor: Monitor): Rect => ({
  x: monitor.workArea.position.x,
  y: monitor.workArea.position.y,
  width: monitor.workArea.size.width,
  height: monitor.workArea.size.height,
});
export const scaleOf = (monitor: Monitor) => (monitor.scaleFactor > 0 ? monitor.scaleFactor : 1);

export async function monitorOfMain(): Promise<Monitor | null> {
  try {
    return await mainWindow().currentMonitor();
  } catch {
    return null;
  }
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
