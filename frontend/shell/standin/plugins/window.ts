// plugin:window: the configured windows, their monitors and the pointer.

import type { Handlers, Args, Json, StandinHost } from '../model';
import { fail, str, num, bool, scaled, wire } from '../args';
import type { MonitorFixture, Point, WindowFixture } from '../fixtures';

const RESIZE_DIRECTIONS = new Set(['East', 'North', 'NorthEast', 'NorthWest', 'South', 'SouthEast', 'SouthWest', 'West']);

function overlap(w: WindowFixture, m: MonitorFixture): number {
  const x = Math.max(0, Math.min(w.position.x + w.size.width, m.position.x + m.size.width) - Math.max(w.position.x, m.position.x));
  const y = Math.max(0, Math.min(w.position.y + w.size.height, m.position.y + m.size.height) - Math.max(w.position.y, m.position.y));
  return x * y;
}

function contains(m: MonitorFixture, p: Point): boolean {
  return p.x >= m.position.x && p.y >= m.position.y && p.x < m.position.x + m.size.width && p.y < m.position.y + m.size.height;
}

function monitorJson(m: MonitorFixture | undefined | null): Json {
  return m ? wire(m) : null;
}

/** The monitor that holds the largest part of the window. */
function currentMonitor(host: StandinHost, w: WindowFixture): MonitorFixture | null {
  let best: MonitorFixture | null = null;
  let area = 0;
  for (const m of host.fixtures.monitors) {
    const a = overlap(w, m);
    if (a > area) {
      best = m;
      area = a;
    }
  }
  return best;
}

export function windowPlugin(host: StandinHost, h: Handlers): void {
  const win = (args: Args) => host.window(str(args, 'label'));
  const query = (name: string, read: (w: WindowFixture) => unknown) => {
    h[`plugin:window|${name}`] = (_p, a) => read(win(a));
  };


  h['plugin:window|get_all_windows'] = () => host.fixtures.windows.map((w) => w.label);
  query('scale_factor', (w) => w.scaleFactor);
  query('outer_position', (w) => w.position);
  query('inner_position', (w) => w.position);
  query('outer_size', (w) => w.size);
  query('inner_size', (w) => w.size);
  query('is_fullscreen', (w) => w.fullscreen);
  query('is_minimized', (w) => w.minimized);
  query('is_maximized', (w) => w.maximized);
  query('is_focused', (w) => w.focused);
  query('is_decorated', (w) => w.decorated);
  query('is_resizable', (w) => w.resizable);
  query('is_maximizable', (w) => w.maximizable);
  query('is_minimizable', (w) => w.minimizable);
  query('is_closable', (w) => w.closable);
  query('is_visible', (w) => w.visible);
  query('is_enabled', (w) => w.enabled);
  query('is_always_on_top', (w) => w.alwaysOnTop);
  query('title', (w) => w.title);
  query('theme', (w) => w.theme);
  query('activity_name', () => null);
  query('scene_identifier', () => null);
  query('current_monitor', (w) => monitorJson(currentMonitor(host, w)));
  query('primary_monitor', () => monitorJson(host.fixtures.monitors[0]));
  query('available_monitors', () => host.fixtures.monitors.map((m) => monitorJson(m)));
  query('cursor_position', () => host.fixtures.cursor);
  h['plugin:window|monitor_from_point'] = (_p, a) => {
    win(a);
    const point = { x: num(a, 'x'), y: num(a, 'y') };
    return monitorJson(host.fixtures.monitors.find((m) => contains(m, point)));
  };
  h['plugin:window|set_size'] = (_p, a) => {
    const w = win(a);
    const [width, height] = scaled(a.value, w.scaleFactor, 'width', 'height');
    if (width < 0 || height < 0) fail('invalid args: a size cannot be negative');
    w.size = { width, height };
  };
  h['plugin:window|set_position'] = (_p, a) => {
    const w = win(a);
    const [x, y] = scaled(a.value, w.scaleFactor, 'x', 'y');
    w.position = { x, y };
  };
  const flag = (name: string, set: (w: WindowFixture, v: boolean) => void) => {
    h[`plugin:window|${name}`] = (_p, a) => set(win(a), bool(a, 'value'));
  };
  flag('set_always_on_top', (w, v) => (w.alwaysOnTop = v));
  flag('set_ignore_cursor_events', (w, v) => (w.ignoreCursorEvents = v));
  flag('set_skip_taskbar', (w, v) => (w.skipTaskbar = v));
  const act = (name: string, run: (w: WindowFixture) => void) => {
    h[`plugin:window|${name}`] = (_p, a) => run(win(a));
  };
  act('show', (w) => {
    w.visible = true;
    w.minimized = false;
  });
  act('hide', (w) => (w.visible = false));
  act('close', (w) => (w.visible = false)); // closing only hides
  act('minimize', (w) => {
    if (!w.minimizable) fail(`window ${w.label} cannot be minimized`);
    w.minimized = true;
  });
  act('set_focus', (w) => {
    for (const other of host.fixtures.windows) other.focused = false;
    w.focused = true;
  });
  act('internal_toggle_maximize', (w) => {
    // Un-maximizing is always possible; maximizing only where the window allows it.
    if (!w.maximized && !(w.resizable && w.maximizable)) fail(`window ${w.label} cannot be maximized`);
    w.maximized = !w.maximized;
  });
  act('start_dragging', () => {});
  h['plugin:window|start_resize_dragging'] = (_p, a) => {
    const w = win(a);
    const d = str(a, 'value');
    if (!RESIZE_DIRECTIONS.has(d)) fail(`invalid args: unknown resize direction ${d}`);
    if (!w.resizable) fail(`window ${w.label} is not resizable`);
  };
}
