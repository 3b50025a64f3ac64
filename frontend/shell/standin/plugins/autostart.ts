// plugin:autostart: launch at login, as a fixture flag.

import type { Handlers, StandinHost } from '../model';
import { fail } from '../args';

export function autostartPlugin(host: StandinHost, h: Handlers): void {
  h['plugin:autostart|enable'] = () => void (host.fixtures.autostart = true);
  h['plugin:autostart|disable'] = () => {
    if (!host.fixtures.autostart) fail('launch at login is not enabled');
    host.fixtures.autostart = false;
  };
  h['plugin:autostart|is_enabled'] = () => host.fixtures.autostart;
}
