// What the stand-in shell starts with: windows, monitors, the cursor, folders and files.

export interface Point {
  x: number;
  y: number;
}
export interface Extent {
  width: number;
  height: number;
}

export interface WindowFixture {
  label: string;
  title: string;
  /** Outer position and size, physical pixels. */
  position: Point;
  size: Extent;
  scaleFactor: number;
  visible: boolean;
  focused: boolean;
  alwaysOnTop: boolean;
  ignoreCursorEvents: boolean;
  skipTaskbar: boolean;
  decorated: boolean;
  resizable: boolean;
  maximizable: boolean;
  minimizable: boolean;
  closable: boolean;
  enabled: boolean;
  minimized: boolean;
  maximized: boolean;
  fullscreen: boolean;
  theme: 'light' | 'dark';
}

export interface MonitorFixture {
  name: string | null;
  position: Point;
  size: Extent;
  workArea: { position: Point; size: Extent };
  scaleFactor: number;
}

export interface ImageFixture {
  width: number;
  height: number;
  /** RGBA bytes; zeros when left out. */
  rgba?: number[];
}

export interface ShellFixtures {
  windows: WindowFixture[];
  /** The first is the primary monitor. */
  monitors: MonitorFixture[];
  cursor: Point;
  app: { name: string; version: string; identifier: string; shellVersion: string };
  defaultWindowIcon: ImageFixture | null;
  /** Image files the shell can read, by path. */
  imageFiles: Record<string, ImageFixture>;
  dirs: Record<string, string>;
  /** Store files under the AppConfig folder, by store path: their text. */
  files: Record<string, string>;
  autostart: boolean;
  /** The desktop has a tray to show the tray icons in. */
  trayHosted: boolean;
}

const windowDefaults = {
  focused: false,
  alwaysOnTop: false,
  ignoreCursorEvents: false,
  skipTaskbar: false,
  decorated: true,
  resizable: true,
  maximizable: true,
  minimizable: true,
  closable: true,
  enabled: true,
  minimized: false,
  maximized: false,
  fullscreen: false,
  theme: 'light' as const,
};

export function windowFixture(partial: Partial<WindowFixture> & { label: string }): WindowFixture {
  return {
    ...windowDefaults,
    title: partial.label,
    position: { x: 0, y: 0 },
    size: { width: 800, height: 600 },
    scaleFactor: 1,
    visible: true,
    ...partial,
  };
}

/** One 1920 × 1080 monitor with a 40 px panel at the bottom; the cat at its start-up place. */
export function defaultFixtures(): ShellFixtures {
  const home = '/home/cat';
  const identifier = 'com.purrbox.desktop';
  return {
    windows: [
      windowFixture({
        label: 'main',
        title: 'PurrBox',
        position: { x: 1920 - 320 - 16, y: 1040 - 320 - 16 },
        size: { width: 320, height: 320 },
        alwaysOnTop: true,
        skipTaskbar: true,
        decorated: false,
        resizable: false,
        maximizable: false,
        focused: true,
      }),
      windowFixture({
        label: 'preference',
        title: 'PurrBox 偏好设置',
        position: { x: 530, y: 210 },
        size: { width: 860, height: 620 },
        visible: false,
      }),
    ],
    monitors: [
      {
        name: 'Virtual-1',
        position: { x: 0, y: 0 },
        size: { width: 1920, height: 1080 },
        workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } },
        scaleFactor: 1,
      },
    ],
    cursor: { x: 960, y: 540 },
    app: { name: 'PurrBox', version: '0.6.0', identifier, shellVersion: '0.1.0' },
    defaultWindowIcon: { width: 32, height: 32, rgba: new Array(32 * 32 * 4).fill(255) },
    imageFiles: {},
    dirs: {
      AppConfig: `${home}/.config/${identifier}`,
      AppData: `${home}/.config/${identifier}`,
      AppLocalData: `${home}/.local/share/${identifier}`,
      AppCache: `${home}/.cache/${identifier}`,
      AppLog: `${home}/.local/share/${identifier}/logs`,
      Resource: '/usr/lib/purrbox',
      Temp: '/tmp',
      Home: home,
      Config: `${home}/.config`,
      Data: `${home}/.local/share`,
      LocalData: `${home}/.local/share`,
      Cache: `${home}/.cache`,
    },
    files: {},
    autostart: false,
    trayHosted: true,
  };
}
