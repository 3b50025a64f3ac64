// The front end's import rules as data, and the reader that checks a tree against them.

import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';

export interface SourceFile {
  /** Path from frontend/, with "/". */
  path: string;
  text: string;
}

export interface Violation {
  file: string;
  specifier: string;
  rule: string;
}

/** Where an import lands: a path from frontend/ for the app's own files, or null for a package. */
export function resolveImport(from: string, specifier: string): string | null {
  if (specifier.startsWith('@/')) return path.posix.normalize(specifier.slice(2));
  if (specifier.startsWith('.')) return path.posix.normalize(path.posix.join(path.posix.dirname(from), specifier));
  return null;
}

const IMPORT = /(?:\bimport\s*(?:type\s+)?(?:[\w*{}\s,$]+\s+from\s+)?|\bexport\s+(?:type\s+)?[\w*{}\s,$]+\s+from\s+|\bimport\s*\(\s*)['"]([^'"]+)['"]/g;

/** Every module specifier a source text imports (static, re-exported or dynamic). */
export function importsOf(text: string): string[] {
  const withoutComments = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`])\/\/.*$/gm, '$1');
  return [...withoutComments.matchAll(IMPORT)].map((m) => m[1]);
}

const features = ['pet', 'preference', 'catalogue', 'console'];
const area = (p: string) => p.split('/')[0];
const under = (p: string, dir: string) => p === dir || p.startsWith(`${dir}/`);
const inTests = (p: string) => p.split('/').includes('tests');
const isFeature = (p: string) => features.includes(area(p));
/** The door of a folder: the folder itself or its index module. */
const isDoor = (target: string, dir: string) => target === dir || target === `${dir}/index`;
/** The piece of a feature a path lies in (its first folder below the feature), or null at its top. */
const pieceOf = (p: string) => {
  const parts = p.split('/');
  return isFeature(p) && parts.length >= 3 ? `${parts[0]}/${parts[1]}` : null;
};

/** The files of the preference page that compose the catalogue: its state, its view and the
 * profile section (whose credits card opens the shop itself). */
export const composers = [
  'preference/usePreferencePage.ts',
  'preference/PreferenceView.tsx',
  'preference/profile/ProfilePanel.tsx',
];

interface Rule {
  name: string;
  /** True when `file` importing `target` (both paths from frontend/) breaks the rule. */
  breaks(file: string, target: string): boolean;
}

export const rules: Rule[] = [
  {
    name: 'kit imports only kit',
    breaks: (file, target) => area(file) === 'kit' && area(target) !== 'kit',
  },
  {
    name: 'the shell library imports only itself',
    breaks: (file, target) => area(file) === 'shell' && area(target) !== 'shell',
  },
  {
    name: 'core imports no feature',
    breaks: (file, target) => area(file) === 'core' && isFeature(target),
  },
  {
    name: 'only the entry imports the app layer',
    breaks: (file, target) => area(target) === 'app' && area(file) !== 'app' && file !== 'main.tsx',
  },
  {
    name: 'a feature imports only core, kit, assets and the shell',
    breaks: (file, target) =>
      isFeature(file) && isFeature(target) && area(target) !== area(file) && !composers.includes(file),
  },
  {
    name: 'only the preference page composes another feature, through its index.ts',
    breaks: (file, target) =>
      composers.includes(file) && isFeature(target) && area(target) !== area(file) && !isDoor(target, area(target)),
  },
  {
    name: 'a piece of a feature reaches a sibling piece only through its index.ts',
    breaks: (file, target) => {
      const from = pieceOf(file);
      const to = pieceOf(target);
      return from !== null && to !== null && from !== to && area(from) === area(to) && !isDoor(target, to);
    },
  },
  {
    name: 'features reach the shell only through @/shell',
    breaks: (file, target) => isFeature(file) && area(target) === 'shell' && !isDoor(target, 'shell'),
  },
  {
    name: 'product code never imports the stand-in, the fake back end or tests',
    breaks: (_file, target) => under(target, 'shell/standin') || area(target) === 'test-server' || inTests(target),
  },
];

export const pluginTextRule = 'no "plugin:" command text outside the shell library';
export const cycleRule = 'no import cycle';

const STATIC_VALUE_IMPORT = /(?:\bimport(?!\s+type\b)\s*(?:[\w*{}\s,$]+\s+from\s+)?|\bexport(?!\s+type\b)\s+[\w*{}\s,$]+\s+from\s+)['"]([^'"]+)['"]/g;

/** The modules a source text needs when it runs: static imports and re-exports, not types. */
export function valueImportsOf(text: string): string[] {
  const withoutComments = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`])\/\/.*$/gm, '$1');
  return [...withoutComments.matchAll(STATIC_VALUE_IMPORT)].map((m) => m[1]);
}

/** The file among `files` that an import target names (with its extension or index), or null. */
function fileFor(target: string, paths: Set<string>): string | null {
  for (const ending of ['', '.ts', '.tsx', '/index.ts', '/index.tsx']) if (paths.has(target + ending)) return target + ending;
  return null;
}

/** One cycle of value imports among `files`, as the path around it, or null. */
export function findCycle(files: SourceFile[]): string[] | null {
  const paths = new Set(files.map((f) => f.path));
  const edges = new Map<string, string[]>();
  for (const f of files) {
    const to: string[] = [];
    for (const specifier of valueImportsOf(f.text)) {
      const target = resolveImport(f.path, specifier);
      const file = target === null ? null : fileFor(target, paths);
      if (file) to.push(file);
    }
    edges.set(f.path, to);
  }
  const state = new Map<string, 'open' | 'done'>();
  const stack: string[] = [];
  const visit = (node: string): string[] | null => {
    state.set(node, 'open');
    stack.push(node);
    for (const next of edges.get(node) ?? []) {
      if (state.get(next) === 'open') return [...stack.slice(stack.indexOf(next)), next];
      if (!state.has(next)) {
        const found = visit(next);
        if (found) return found;
      }
    }
    stack.pop();
    state.set(node, 'done');
    return null;
  };
  for (const f of files) {
    if (state.has(f.path)) continue;
    const found = visit(f.path);
    if (found) return found;
  }
  return null;
}

export function checkImports(files: SourceFile[]): Violation[] {
  const out: Violation[] = [];
  for (const file of files) {
    for (const specifier of importsOf(file.text)) {
      const target = resolveImport(file.path, specifier);
      if (target === null) continue;
      for (const rule of rules) {
        if (rule.breaks(file.path, target)) out.push({ file: file.path, specifier, rule: rule.name });
      }
    }
    if (area(file.path) !== 'shell' && /\bplugin:/.test(file.text)) out.push({ file: file.path, specifier: 'plugin:', rule: pluginTextRule });
  }
  const cycle = findCycle(files);
  if (cycle) out.push({ file: cycle[0], specifier: cycle.join(' -> '), rule: cycleRule });
  return out;
}

const productAreas = ['app', 'core', 'kit', 'shell', 'pet', 'preference', 'catalogue', 'console'];

/** The product code under `root` (frontend/): its areas and main.tsx, without tests, benchmarks or the stand-in. */
export function productFiles(root: string): SourceFile[] {
  const out: SourceFile[] = [];
  const walk = (rel: string) => {
    for (const name of readdirSync(path.join(root, rel))) {
      const child = rel === '' ? name : `${rel}/${name}`;
      if (['node_modules', 'tests', 'bench'].includes(name) || child === 'shell/standin') continue;
      if (statSync(path.join(root, child)).isDirectory()) walk(child);
      else if (/\.(ts|tsx|mjs|js)$/.test(name)) out.push({ path: child, text: readFileSync(path.join(root, child), 'utf8') });
    }
  };
  for (const dir of productAreas) walk(dir);
  for (const top of ['main.tsx']) out.push({ path: top, text: readFileSync(path.join(root, top), 'utf8') });
  return out;
}
