// @vitest-environment node
// The import rules of the front end, checked on every import of the product code.
import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkImports, cycleRule, importsOf, pluginTextRule, productFiles, valueImportsOf, type SourceFile } from './importRules';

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
  const feature = 'a feature imports only core, kit, assets and the shell';
  const composer = 'only the preference page composes another feature, through its index.ts';
  const sibling = 'a piece of a feature reaches a sibling piece only through its index.ts';
  const shellDoor = 'features reach the shell only through @/shell';
  const notTests = 'product code never imports the stand-in, the fake back end or tests';
  const appLayer = 'only the entry imports the app layer';
  it.each([
    ['kit reaching into core', file('kit/input/Input.tsx', '../../core/i18n'), ['kit imports only kit']],
    ['the shell library reading core', file('shell/window.ts', '@/core/api'), ['the shell library imports only itself']],
    ['core importing a feature', file('core/session/x.ts', '@/pet/cat-page/catStates'), ['core imports no feature']],
    ['a route tree kept in core', file('core/routes/tree.tsx', '@/pet/index'), ['core imports no feature']],
    ['the app layer composing every feature', file('app/routeTree.tsx', '@/pet/index', '@/console/login', '@/preference/preference', '@/core/routes/home'), []],
    ['the entry starting the app', file('main.tsx', './app/app', '@/core/desktop/firstPictureMarkup'), []],
    ['core reaching up into the app layer', file('core/api/x.ts', '@/app/router'), [appLayer]],
    ['a feature reaching up into the app layer', file('pet/cat-page/x.ts', '../../app/routeTree'), [appLayer]],
    ['the kit reaching up into the app layer', file('kit/modal/x.tsx', '@/app/app'), ['kit imports only kit', appLayer]],
    ['console importing the pet', file('console/admin.tsx', '@/pet/cat-page/DesktopCatPage'), [feature]],
    ['console on core, kit and shell', file('console/admin.tsx', '@/core/api', '@/kit', '@/shell', 'react'), []],
    ['the pet importing the catalogue', file('pet/cat-page/x.ts', '@/catalogue'), [feature]],
    ['the catalogue importing the cat window', file('catalogue/data/x.ts', '@/pet/index'), [feature]],
    ['the catalogue importing the preference page', file('catalogue/data/x.ts', '@/preference/PreferencePage'), [feature]],
    ['the catalogue on the preference frame pieces', file('catalogue/market/x.tsx', '@/preference/frame'), [feature]],
    ['a preference section importing the catalogue', file('preference/settings/CatSettings.tsx', '@/catalogue'), [feature]],
    ['every feature on the desktop state', file('catalogue/data/x.ts', '@/core/desktop', '@/assets/cat-walk.gif'), []],
    ['the preference view composing the catalogue through its index', file('preference/PreferenceView.tsx', '@/catalogue', '@/catalogue/index'), []],
    ['the preference route module importing the catalogue', file('preference/preference.tsx', '@/catalogue'), [feature]],
    ['the preference page\'s top importing the catalogue', file('preference/PreferencePage.tsx', '@/catalogue'), [feature]],
    ['the preference state reaching into a catalogue piece', file('preference/usePreferencePage.ts', '@/catalogue/shop'), [composer]],
    ['the profile section reaching into the shop', file('preference/profile/ProfilePanel.tsx', '@/catalogue/shop/CreditsShopDialog'), [composer]],
    ['a piece reaching into a sibling piece', file('catalogue/market/MarketSection.tsx', '../backpack/CatListView'), [sibling]],
    ['a piece on its own files, a sibling\'s index and the common shelf', file('catalogue/market/x.tsx', './MarketCard', '../backpack', '../common', '../data/index'), []],
    ['a console piece reaching into another', file('console/settings/x.tsx', '../users/schemas'), [sibling]],
    ['the page\'s top reaching into its pieces', file('preference/PreferencePage.tsx', './profile/ProfilePanel'), []],
    ['a feature reaching into the shell library', file('preference/Sidebar.tsx', '@/shell/window'), [shellDoor]],
    ['core on the shell library\'s modules', file('core/routes/x.ts', '@/shell/core', '@/shell/window'), []],
    ['a page importing the stand-in', file('pet/x.ts', '@/shell/standin'), [shellDoor, notTests]],
    ['a page importing the fake back end', file('preference/x.ts', '../test-server/world'), [notTests]],
    ['a page importing a test helper', file('pet/x.ts', './tests/standinPages'), [notTests]],
    // Rules two features share live below both.
    ['the console\'s schemas and the profile checks on core\'s account rules', file('console/common/schemas.ts', '@/core/forms/accountRules', '../forms'), []],
    ['the profile checks borrowing the console\'s', file('preference/profile/checks.ts', '@/console/accountChecks'), [feature]],
    ['core\'s account rules worded with the console\'s zod', file('core/forms/accountRules.ts', '@/console/forms/zod'), ['core imports no feature']],
    ['the unlock dialog on core\'s cost sentence', file('pet/cat-page/CuteUnlockDialog.tsx', '@/core/components/SpendText'), []],
    ['the unlock dialog borrowing the catalogue\'s cost sentence', file('pet/cat-page/CuteUnlockDialog.tsx', '@/catalogue/dialogs/SpendText'), [feature]],
    ['the log-in panel on core\'s token reader', file('preference/profile/LoginPanel.tsx', '@/core/session'), []],
  ] as const)('%s', (_name, source, broken) => {
    expect(checkImports([source]).map((v) => v.rule)).toEqual(broken);
  });

  it.each([
    ['a feature', 'pet/cat-page/x.ts', [pluginTextRule]],
    ['core', 'core/desktop/x.ts', [pluginTextRule]],
    ['the shell library', 'shell/window.ts', []],
  ])('a command text in %s', (_name, where, broken) => {
    const text = "export const show = (invoke: (c: string) => void) => invoke('plugin:window|show');";
    expect(checkImports([{ path: where, text }]).map((v) => v.rule)).toEqual(broken);
  });

  it.each([
    ['two modules importing each other', "import { b } from './b';", "import { a } from './a';", ['core/x/a.ts -> core/x/b.ts -> core/x/a.ts']],
    ['a type import back', "import { b } from './b';", "import type { A } from './a';", []],
    ['a one-way chain', "import { b } from './b';", 'export const b = 1;', []],
  ])('%s', (_name, a, b, cycles) => {
    const files = [
      { path: 'core/x/a.ts', text: a },
      { path: 'core/x/b.ts', text: b },
    ];
    expect(checkImports(files).filter((v) => v.rule === cycleRule).map((v) => v.specifier)).toEqual(cycles);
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
    expect(valueImportsOf(text)).toEqual(['./a', './c', './d', './e.css', './gh']);
  });
});
