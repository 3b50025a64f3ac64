// The built cat page in window "main" over the shell stand-in: it loads and applies the stored
// settings, sets the tray up, and follows tray choices and broadcasts from the other window.
import { test, assert, waitFor } from '../../../../tests/e2e/harness.mjs';
import { BLANK_PATH } from '../../../../tests/e2e/static-server.mjs';

const call = (page, cmd, args) =>
  page.evaluate(([c, a]) => window.__PURRBOX_SHELL__.invoke(c, a), [cmd, args]);

const idsOf = (menu) => menu.items.map((i) => (i.kind === 'Predefined' ? '---' : i.kind === 'Submenu' ? i.text : i.id));

test('the cat page applies the stored settings, builds the tray and follows tray choices and broadcasts', async (t) => {
  const { shell, main, preference } = await t.shellWindows({
    shell: { fixtures: { files: { 'pet-settings.json': JSON.stringify({ settings: { scale: 125, opacity: 75, position: { x: 1800, y: 900 } } }) } } },
  });
  if (shell.kind !== 'standin') return; // the minimal shell keeps no windows
  const model = shell.model;
  await main.goto(t.url('/'));

  // Loaded and applied: 400 × 400 and the stored position, clamped into the work area.
  await waitFor(() => model.window('main').size.width === 400, { message: 'the cat window resized' });
  await waitFor(() => model.window('main').position.x === 1520, { message: 'the cat pulled into the work area' });
  assert.deepEqual(model.window('main').position, { x: 1520, y: 640 });

  const tray = await waitFor(() => model.tray('purrbox-tray')?.menu && model.tray('purrbox-tray'), { message: 'the tray' });
  assert.equal(tray.tooltip, 'PurrBox v0.6.0');
  assert.deepEqual(idsOf(tray.menu), [
    'preferences', 'toggle-visible', '---', 'pass-through', 'always-on-top', '窗口大小', '不透明度', '---', 'feedback', 'quit',
  ]);
  const size = tray.menu.items[5].items.map((i) => [i.text, i.checked]);
  assert.deepEqual(size, [['50%', false], ['75%', false], ['100%', false], ['125%', true], ['150%', false]]);

  // A tray choice: stored, saved, applied to the cat window, and the menu rebuilt with the new mark.
  assert.ok(model.chooseTrayItem('purrbox-tray', 'scale-150'));
  await waitFor(() => model.window('main').size.width === 480, { message: 'resized by the tray choice' });
  await waitFor(() => model.storeFile('pet-settings.json')?.settings?.scale === 150, { message: 'stored' });
  await waitFor(() => model.tray('purrbox-tray').menu.items[5].items[4].checked, { message: 'the menu rebuilt' });

  // A broadcast from the other window reaches the cat page and is applied to its window.
  await preference.goto(t.url(BLANK_PATH));
  const record = { ...model.storeFile('pet-settings.json').settings, scale: 75, alwaysOnTop: false };
  await call(preference, 'plugin:event|emit', { event: 'pet-settings-changed', payload: record });
  await waitFor(() => model.window('main').size.width === 240 && !model.window('main').alwaysOnTop, { message: 'the broadcast applied' });

  // Quit from the tray ends the shell with code 0.
  model.chooseTrayItem('purrbox-tray', 'quit');
  await waitFor(() => model.exitCode === 0, { message: 'quit' });
  assert.deepEqual(t.logs().filter((l) => l.includes('pageerror')), []);
});
