// plugin:app: the application's identity and its default window icon.

import type { Handlers, StandinHost } from '../model';
import { str } from '../args';
import { imageOf } from './image';

export function appPlugin(host: StandinHost, h: Handlers): void {
  const app = host.fixtures.app;
  h['plugin:app|name'] = () => app.name;
  h['plugin:app|version'] = () => app.version;
  h['plugin:app|identifier'] = () => app.identifier;
  h['plugin:app|shell_version'] = () => app.shellVersion;
  h['plugin:app|bundle_type'] = () => null;
  h['plugin:app|supports_multiple_windows'] = () => true;
  h['plugin:app|register_listener'] = (_p, a) => (str(a, 'event'), null);
  h['plugin:app|remove_listener'] = (_p, a) => (str(a, 'event'), null);
  h['plugin:app|default_window_icon'] = (page) => {
    const icon = host.fixtures.defaultWindowIcon;
    return icon ? host.addResource(page, imageOf(icon)) : null;
  };
}
