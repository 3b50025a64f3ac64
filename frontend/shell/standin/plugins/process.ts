// plugin:process: exit and restart, after the stores are saved.

import type { Handlers, StandinHost } from '../model';
import { int } from '../args';

export function processPlugin(host: StandinHost, h: Handlers): void {
  h['plugin:process|exit'] = (_p, a) => {
    const code = a.code === undefined ? 0 : int(a, 'code');
    host.saveAll();
    host.exitCode = code;
    host.onExit(code);
  };
  h['plugin:process|restart'] = () => {
    host.saveAll();
    host.restarts += 1;
  };
}
