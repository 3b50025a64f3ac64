// plugin:webview: one web view per window, under the window's label; pages never make windows.

import type { Handlers, Args, StandinHost } from '../model';
import { fail, str, optObj } from '../args';

/** A URL that stays on the local origin: a relative path, or purrbox://localhost itself. */
function isLocalPageUrl(url: string): boolean {
  const local = 'purrbox://localhost';
  if (url.startsWith(local)) return url.length === local.length || '/?#'.includes(url[local.length]);
  if (url.startsWith('//') || url.startsWith('\\') || url.startsWith('/\\')) return false;
  const scheme = /^([^/?#]*?):/.exec(url);
  return !scheme || scheme[1] === '' || !/^[A-Za-z][A-Za-z0-9+.-]*$/.test(scheme[1]);
}

export function webviewPlugin(host: StandinHost, h: Handlers): void {
  h['plugin:webview|get_all_webviews'] = () => host.fixtures.windows.map((w) => ({ label: w.label, windowLabel: w.label }));
  const view = (args: Args) => {
    const label = str(args, 'label');
    return host.fixtures.windows.find((x) => x.label === label) ?? fail(`webview not found: ${label}`);
  };
  h['plugin:webview|webview_position'] = (_p, a) => (view(a), { x: 0, y: 0 });
  h['plugin:webview|webview_size'] = (_p, a) => view(a).size;
  h['plugin:webview|internal_toggle_devtools'] = (_p, a) => fail(`development tools are not available in window ${view(a).label}`);
  // Pages never make windows: only the configured ones exist, from the start.
  h['plugin:webview|create_webview_window'] = (_p, a) => {
    const o = optObj(a, 'options') ?? fail('invalid args `options` for command `create_webview_window`');
    const label = typeof o.label === 'string' ? o.label : '';
    const w = host.fixtures.windows.find((x) => x.label === label);
    if (!w) fail(`creating windows is not supported: \`${label}\` is not a configured window`);
    const url = typeof o.url === 'string' ? o.url : '';
    if (!isLocalPageUrl(url)) fail(`creating windows is not supported: \`${url}\` is not on the local origin`);
    return fail(`a window labelled \`${label}\` already exists`);
  };
}
