// @vitest-environment node
// The import rules of the front end, checked on every import of the product code.
import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkImports, importsOf, productFiles, type SourceFile } from './importRules';

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, '../..');

describe('import rules', () => {
  it('the product code keeps them', () => {
    const files = productFiles(frontend);
    expect(files.length).toBeGreaterThan(50);
    expect(checkImports(files)).toEqual([]);
  });

  it('a kit piece that imports a feature is named with its import and the rule', () => {
    const wrong = readFileSync(path.join(here, 'fixture/WrongKitPiece.tsx'), 'utf8');
    expect(checkImports([{ path: 'kit/button/WrongKitPiece.tsx', text: wrong }])).toEqual([
      { file: 'kit/button/WrongKitPiece.tsx', specifier: '@/pet/cat-page/DesktopCatPage', rule: 'kit imports only kit' },
    ]);
  });

  const file = (p: string, ...imports: string[]): SourceFile => ({
    path: p,
    text: imports.map((i) => `import x from '${i}';`).join('\n'),
  });
  it.each([
    ['kit reaching into core', file('kit/input/Input.tsx', '../../core/i18n'), ['kit imports only kit']],
    ['the shell library reading core', file('shell/window.ts', '@/core/api'), ['the shell library imports only itself']],
    ['core importing a feature', file('core/session/x.ts', '@/pet/settings'), ['core imports no feature, except the route tree']],
    ['the route tree importing features', file('core/routes/tree.tsx', '@/pet/index', '@/console/login'), []],
    ['console importing the pet', file('console/admin.tsx', '@/pet/settings'), ['console imports only core, kit and shell']],
    ['console on core, kit and shell', file('console/admin.tsx', '@/core/api', '@/kit', '@/shell', 'react'), []],
    ['catalogue importing the preference page', file('catalogue/data/x.ts', '@/preference/PreferencePage'), ['catalogue imports only the preference frame pieces, never the preference page']],
    ['catalogue on the frame pieces', file('catalogue/market/x.tsx', '@/preference/frame/PrefSection', '../../preference/frame/SwitchRow'), []],
    ['a page importing the stand-in', file('pet/x.ts', '@/shell/standin'), ['product code never imports the stand-in, the fake back end or tests']],
    ['a page importing the fake back end', file('preference/x.ts', '../test-server/world'), ['product code never imports the stand-in, the fake back end or tests']],
    ['a page importing a test helper', file('pet/x.ts', './tests/standinPages'), ['product code never imports the stand-in, the fake back end or tests']],
  ] as const)('%s', (_name, source, broken) => {
    expect(checkImports([source]).map((v) => v.rule)).toEqual(broken);
  });

  it('reads static, type, re-export, side-effect and dynamic imports, not comments', () => {
    const text = [
      "import { a } from './a';",
      "import type { B } from '@/b';",
      "export { c } from './c';",
      "export * from './d';",
      "import './e.css';",
      "const f = () => import('@/f');",
      "import {\n  g,\n  h,\n} from './gh';",
      "// import { no } from './comment';",
    ].join('\n');
    expect(importsOf(text)).toEqual(['./a', '@/b', './c', './d', './e.css', '@/f', './gh']);
  });
});
