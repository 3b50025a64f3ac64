// @vitest-environment node
// A production build keeps each window's page in a chunk of its own: the cat window must not
// fetch the preference window's code, nor the console's, and the app's script loads pages
// lazily. The document's own script is the app's door and nothing else.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

interface ManifestChunk {
  file: string;
  isEntry?: boolean;
  isDynamicEntry?: boolean;
  imports?: string[];
  dynamicImports?: string[];
  css?: string[];
}
type Manifest = Record<string, ManifestChunk>;

const frontendDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
/** The app, which the document's script loads. */
const APP = 'app/app.tsx';
const PAGES = {
  cat: 'pet/index.tsx',
  preference: 'preference/preference.tsx',
  login: 'console/login.tsx',
  signup: 'console/signup.tsx',
  recover: 'console/recover-password.tsx',
  reset: 'console/reset-password.tsx',
  dashboard: 'console/dashboard.tsx',
  settings: 'console/settings.tsx',
  admin: 'console/admin.tsx',
  consoleLayout: 'console/WebLayout.tsx',
};

let outDir = '';
let manifest: Manifest = {};
/** Source modules bundled into each output file. */
let modulesOf = new Map<string, string[]>();

/** Files a chunk loads before it runs: itself and its static imports, transitively. */
function staticClosure(key: string): Set<string> {
  const files = new Set<string>();
  const walk = (k: string) => {
    const chunk = manifest[k];
    if (!chunk || files.has(chunk.file)) return;
    files.add(chunk.file);
    for (const next of chunk.imports ?? []) walk(next);
  };
  walk(key);
  return files;
}

/** What every window loads before its page: the document's script and the app. */
const startup = () => new Set([...staticClosure('index.html'), ...staticClosure(APP)]);

beforeAll(async () => {
  outDir = await mkdtemp(path.join(os.tmpdir(), 'purrbox-chunks-'));
  const result = await build({
    root: frontendDir,
    configFile: path.join(frontendDir, 'vite.config.ts'),
    logLevel: 'silent',
    build: { outDir, emptyOutDir: true, manifest: true },
  });
  manifest = JSON.parse(await readFile(path.join(outDir, '.vite/manifest.json'), 'utf8'));
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => ('output' in r ? r.output : []));
  modulesOf = new Map(outputs.flatMap((o) => (o.type === 'chunk' ? [[o.fileName, o.moduleIds] as [string, string[]]] : [])));
}, 180_000);

afterAll(async () => {
  if (outDir) await rm(outDir, { recursive: true, force: true });
});

describe('route chunks of a production build', () => {
  it('every lazy page is a chunk of its own, loaded on demand by the app', () => {
    const main = manifest['index.html'];
    expect(main?.isEntry).toBe(true);
    expect(main.dynamicImports).toEqual([APP]);
    const files = Object.values(PAGES).map((key) => manifest[key]?.file);
    expect(files.every(Boolean)).toBe(true);
    expect(new Set(files).size).toBe(files.length);
    expect(manifest[APP].dynamicImports).toEqual(expect.arrayContaining(Object.values(PAGES)));
    const loaded = startup();
    for (const file of files) expect(loaded.has(file as string)).toBe(false);
  });

  it("the document's script is the first picture's wait and nothing of the app; the document names the embedded walk as built and links the app's style sheet", async () => {
    const modules = [...staticClosure('index.html')].flatMap((file) => modulesOf.get(file) ?? []);
    const ours = modules.map((id) => id.replace(/\\/g, '/')).filter((id) => id.includes('/frontend/'));
    expect(ours.map((id) => id.slice(id.indexOf('/frontend/'))).sort()).toEqual([
      '/frontend/core/desktop/firstPictureMarkup.ts',
      '/frontend/index.html',
      '/frontend/main.tsx',
    ]);
    const html = await readFile(path.join(outDir, 'index.html'), 'utf8');
    // The app's style sheet is the document's: the document waits for it before it draws.
    const head = html.slice(0, html.indexOf('</head>'));
    for (const sheet of manifest[APP].css ?? []) expect(head).toContain(`<link rel="stylesheet" crossorigin href="/${sheet}">`);
    const walk = html.match(/"\/(assets\/cat-walk-[\w-]+\.gif)"/)?.[1];
    expect(walk).toBeDefined();
    await expect(readFile(path.join(outDir, walk!))).resolves.toBeInstanceOf(Buffer);
    expect(html.indexOf('first-cat-picture')).toBeLessThan(html.indexOf('<div id="root">'));
  });

  it('the cat page\'s chunk graph excludes the preference page and the console pages', () => {
    const cat = staticClosure(PAGES.cat);
    const others = Object.entries(PAGES)
      .filter(([name]) => name !== 'cat')
      .map(([, key]) => manifest[key].file);
    for (const file of others) expect(cat.has(file)).toBe(false);
  });

  it('the preference page\'s chunk graph excludes the cat page', () => {
    expect(staticClosure(PAGES.preference).has(manifest[PAGES.cat].file)).toBe(false);
  });

  it('the app declares the kit\'s nine fonts, each an embedded file, and its style sheet none', async () => {
    const fonts = [
      'nunito-latin-500', 'nunito-latin-700', 'nunito-latin-900',
      'noto-sans-sc-latin-400', 'noto-sans-sc-latin-500', 'noto-sans-sc-latin-700',
      'noto-sans-sc-chinese-simplified-400', 'noto-sans-sc-chinese-simplified-500',
      'noto-sans-sc-chinese-simplified-700',
    ];
    const files = (await readdir(path.join(outDir, 'assets'))).filter((f) => f.endsWith('.woff2'));
    expect(files.map((f) => f.replace(/-normal.*$/, '')).sort()).toEqual([...fonts].sort());
    // The faces are declared from script, once the window is seen: a style sheet would load them
    // in a window made hidden.
    const app = await readFile(path.join(outDir, manifest[APP].file), 'utf8');
    for (const file of files) expect(app).toContain(`/assets/${file}`);
    const sheets = manifest[APP].css ?? [];
    expect(sheets.length).toBeGreaterThan(0);
    const css = (await Promise.all(sheets.map((f) => readFile(path.join(outDir, f), 'utf8')))).join('\n');
    expect(css).not.toContain('@font-face');
  });

  it('the cat window loads no form library and no console page', () => {
    const loaded = new Set([...startup(), ...staticClosure(PAGES.cat)]);
    const offending = [...loaded].flatMap((file) => modulesOf.get(file) ?? []).filter((id) => {
      const m = id.replace(/\\/g, '/');
      return /\/node_modules\/(zod|react-hook-form|@hookform)\//.test(m) || /\/frontend\/console\//.test(m);
    });
    expect(offending).toEqual([]);
    expect(modulesOf.size).toBeGreaterThan(0);
  });

  it('the cat window starts without the kit: its one dialog loads the kit when it first opens', () => {
    const loaded = new Set([...startup(), ...staticClosure(PAGES.cat)]);
    const kitModules = [...loaded]
      .flatMap((file) => modulesOf.get(file) ?? [])
      .filter((id) => /\/frontend\/kit\/(index\.ts|modal\/Modal\.tsx|radio\/Radio\.tsx)$/.test(id.replace(/\\/g, '/')));
    expect(kitModules).toEqual([]);
    expect(manifest[PAGES.cat].dynamicImports ?? []).toContain('pet/cat-page/CuteUnlockDialog.tsx');
  });

  it('the preference window starts with its state only: what it draws, the kit and the form libraries load once it is first shown', () => {
    const loaded = new Set([...startup(), ...staticClosure(PAGES.preference)]);
    const modules = [...loaded].flatMap((file) => modulesOf.get(file) ?? []).map((id) => id.replace(/\\/g, '/'));
    const drawn = modules.filter(
      (m) =>
        /\/node_modules\/(zod|react-hook-form|gsap)\//.test(m) ||
        /\/frontend\/(kit\/index\.ts|preference\/(PreferenceView|Sidebar)\.tsx|catalogue\/(backpack|market|shop)\/\w+\.tsx)$/.test(m),
    );
    expect(drawn).toEqual([]);
    // What it holds from start-up is there.
    expect(modules.some((m) => m.endsWith('/frontend/catalogue/data/useCatalogue.ts'))).toBe(true);
    expect(manifest[PAGES.preference].dynamicImports ?? []).toContain('preference/PreferenceView.tsx');
  });
});
