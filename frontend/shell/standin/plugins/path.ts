// plugin:path: the fixture folders and path texts.

import type { Handlers, Args, StandinHost } from '../model';
import { fail, str, optStr, arr } from '../args';

function normalizePath(path: string): string {
  const absolute = path.startsWith('/');
  const out: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (out.length && out[out.length - 1] !== '..') out.pop();
      else if (!absolute) out.push('..');
    } else out.push(part);
  }
  const joined = out.join('/');
  return absolute ? `/${joined}` : joined || '.';
}

function joinPaths(parts: string[]): string {
  return normalizePath(parts.filter((p) => p !== '').join('/'));
}

function dirnamePath(path: string): string {
  const n = normalizePath(path);
  const i = n.lastIndexOf('/');
  if (i < 0) return '.';
  return i === 0 ? '/' : n.slice(0, i);
}

function basenamePath(path: string, ext?: string): string {
  const n = normalizePath(path);
  const base = n.slice(n.lastIndexOf('/') + 1);
  return ext && base.endsWith(ext) && base !== ext ? base.slice(0, -ext.length) : base;
}

function extnamePath(path: string): string {
  const base = basenamePath(path);
  const i = base.lastIndexOf('.');
  return i <= 0 ? '' : base.slice(i + 1);
}

export function pathPlugin(host: StandinHost, h: Handlers): void {
  const dir = (name: string) => host.fixtures.dirs[name] ?? fail(`unknown directory ${name}`);
  h['plugin:path|resolve_directory'] = (_p, a) => {
    const base = dir(str(a, 'directory'));
    const sub = optStr(a, 'path');
    if (sub === null || sub === '') return base;
    if (sub.startsWith('/')) fail(`path "${sub}" must be relative to the folder`);
    if (sub.split('/').includes('..')) fail(`path "${sub}" must not contain ".."`);
    return joinPaths([base, sub]);
  };
  const strings = (a: Args) => arr(a, 'paths').map((p) => (typeof p === 'string' ? p : fail('invalid args: `paths` must hold strings')));
  h['plugin:path|resolve'] = (_p, a) => {
    let out = host.fixtures.dirs.Home ?? '/';
    for (const p of strings(a)) out = p.startsWith('/') ? p : `${out}/${p}`;
    return normalizePath(out);
  };
  h['plugin:path|normalize'] = (_p, a) => normalizePath(str(a, 'path'));
  h['plugin:path|join'] = (_p, a) => joinPaths(strings(a));
  h['plugin:path|dirname'] = (_p, a) => dirnamePath(str(a, 'path'));
  h['plugin:path|extname'] = (_p, a) => extnamePath(str(a, 'path'));
  h['plugin:path|basename'] = (_p, a) => basenamePath(str(a, 'path'), optStr(a, 'ext') ?? undefined);
  h['plugin:path|is_absolute'] = (_p, a) => str(a, 'path').startsWith('/');
}
