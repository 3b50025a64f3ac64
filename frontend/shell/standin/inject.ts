// In-page stand-in for a single page (Playwright init script bundle): the shell model lives in the
// page itself. Configure with `window.__PURRBOX_STANDIN__ = { label, fixtures }` before it runs; the
// shell is left on `window.__PURRBOX_STANDIN_SHELL__` for the test to read its log and fixtures.

import type { ShellFixtures } from './fixtures';
import { createStandinPage } from './page';
import { createStandinShell } from './shell';

type Config = { label?: string; fixtures?: Partial<ShellFixtures> };
const w = window as unknown as { __PURRBOX_STANDIN__?: Config; __PURRBOX_STANDIN_SHELL__?: unknown };

if (window.top === window && !('__PURRBOX_SHELL__' in window)) {
  const config = w.__PURRBOX_STANDIN__ ?? {};
  const shell = createStandinShell({ fixtures: config.fixtures });
  createStandinPage(shell, config.label ?? 'main').install(window);
  w.__PURRBOX_STANDIN_SHELL__ = shell;
}
