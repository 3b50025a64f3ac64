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
    name: 'core imports no feature, except the route tree',
    breaks: (file, target) =>
      area(file) === 'core' && features.includes(area(target)) && file !== 'core/routes/tree.tsx',
  },
  {
    name: 'console imports only core, kit and shell',
    breaks: (file, target) => area(file) === 'console' && !['console', 'core', 'kit', 'shell', 'assets'].includes(area(target)),
  },
  {
    name: 'catalogue imports only the preference frame pieces, never the preference page',
    breaks: (file, target) => area(file) === 'catalogue' && under(target, 'preference') && !under(target, 'preference/frame'),
  },
  {
    name: 'product code never imports the stand-in, the fake back end or tests',
    breaks: (_file, target) => under(target, 'shell/standin') || area(target) === 'test-server' || inTests(target),
  },
];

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
  }
  return out;
}

const productAreas = ['core', 'kit', 'shell', 'pet', 'preference', 'catalogue', 'console'];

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
  out.push({ path: 'main.tsx', text: readFileSync(path.join(root, 'main.tsx'), 'utf8') });
  return out;
}
