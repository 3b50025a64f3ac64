import { afterEach, describe, expect, it } from 'vitest';
import { createFakeShell } from './fakeShell';
import { loadPetPage } from './loadPage';
import { installWebLocks } from './webLocks';

const cmds = (shell: ReturnType<typeof createFakeShell>) => shell.log.map((c) => c.cmd);
let uninstall: (() => void) | undefined;

afterEach(() => {
  uninstall?.();
  uninstall = undefined;
});

describe('settings in the shell', () => {
  it('an empty store loads the defaults and writes nothing', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    const loaded = await pet.loadPetSettings();
    expect(loaded).toEqual(pet.defaultPetSettings);
    expect(cmds(shell)).toEqual(['plugin:store|load', 'plugin:store|get']);
    expect(shell.calls('plugin:store|load')[0].args).toEqual({ path: 'pet-settings.json' });
  });

  it('repairs a stored record on load, laying it over the defaults', async () => {
    const shell = createFakeShell();
    shell.store.set('settings', { scale: '150', opacity: 'x', language: 'fr', legacy: 1 });
    const pet = await loadPetPage(shell.page('main'));
    pet.publishPetSettings(pet.normalizePetSettings({ hideOnHover: true }));
    const loaded = await pet.loadPetSettings();
    expect(loaded).toMatchObject({ scale: 150, opacity: 100, language: 'zh-CN', legacy: 1, hideOnHover: false });
    expect(pet.getPetSettings()).toBe(loaded);
  });

  it('reads, merges, publishes, stores, saves and broadcasts each update, in that order', async () => {
    const shell = createFakeShell();
    shell.store.set('settings', { opacity: 50 });
    const pet = await loadPetPage(shell.page('preference'));
    const order: string[] = [];
    pet.subscribePetSettings(() => order.push(`publish after ${shell.log.length}`));
    const next = await pet.updatePetSettings({ scale: 125 });
    expect(next).toMatchObject({ scale: 125, opacity: 50 });
    expect(cmds(shell)).toEqual([
      'plugin:store|load', 'plugin:store|get', 'plugin:store|set', 'plugin:store|save', 'plugin:event|emit',
    ]);
    expect(order).toEqual(['publish after 0', 'publish after 2']);
    expect(shell.calls('plugin:store|set')[0].args).toMatchObject({ key: 'settings', value: next });
    expect(shell.calls('plugin:event|emit')[0].args).toEqual({ event: 'pet-settings-changed', payload: next });
  });

  it('opens the store once; a failed open is not retried and loses nothing in memory', async () => {
    const shell = createFakeShell();
    shell.fail('plugin:store|load');
    const pet = await loadPetPage(shell.page('main'));
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 222 }));
    expect(await pet.loadPetSettings()).toEqual(pet.defaultPetSettings);
    shell.heal('plugin:store|load');
    const next = await pet.updatePetSettings({ opacity: 60 });
    expect(next.opacity).toBe(60);
    expect(shell.calls('plugin:store|load')).toHaveLength(1);
    expect(shell.calls('plugin:store|set')).toEqual([]);
    expect(shell.calls('plugin:event|emit')).toHaveLength(1);
  });

  it('a failed set skips the save but still broadcasts', async () => {
    const shell = createFakeShell();
    shell.fail('plugin:store|set');
    const pet = await loadPetPage(shell.page('main'));
    await pet.updatePetSettings({ scale: 90 });
    expect(cmds(shell)).toEqual(['plugin:store|load', 'plugin:store|get', 'plugin:store|set', 'plugin:event|emit']);
  });

  it('a window hears its own broadcast and publishes the same record again, until it stops listening', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    const heard: number[] = [];
    const published: number[] = [];
    pet.subscribePetSettings((s) => published.push(s.scale));
    const stop = await pet.onPetSettingsChanged((s) => heard.push(s.scale));
    expect(shell.calls('plugin:event|listen')[0].args).toMatchObject({ event: 'pet-settings-changed', target: { kind: 'Any' } });
    await pet.updatePetSettings({ scale: 130 });
    expect(heard).toEqual([130]);
    expect(published).toEqual([100, 130, 130]);
    stop();
    await Promise.resolve();
    await pet.updatePetSettings({ scale: 140 });
    expect(heard).toEqual([130]);
    expect(shell.calls('plugin:event|unlisten')).toHaveLength(1);
  });

  it('normalises what a broadcast carries', async () => {
    const shell = createFakeShell();
    const pet = await loadPetPage(shell.page('main'));
    let got: unknown;
    await pet.onPetSettingsChanged((s) => (got = s));
    await shell.page('preference').invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: { scale: 'huge', opacity: 3 } });
    expect(got).toMatchObject({ scale: 100, opacity: 10, visible: true });
    expect(pet.getPetSettings()).toBe(got);
  });
});

describe('two windows', () => {
  it('an update made in one window reaches the other through the broadcast', async () => {
    const shell = createFakeShell();
    const main = await loadPetPage(shell.page('main'));
    const pref = await loadPetPage(shell.page('preference'));
    await main.onPetSettingsChanged(() => {});
    await pref.updatePetSettings({ scale: 150, language: 'en' });
    expect(main.getPetSettings()).toMatchObject({ scale: 150, language: 'en' });
  });

  it('the second window starts from what the first one stored', async () => {
    const shell = createFakeShell();
    const main = await loadPetPage(shell.page('main'));
    const pref = await loadPetPage(shell.page('preference'));
    await main.updatePetSettings({ opacity: 50 });
    const next = await pref.updatePetSettings({ scale: 125 });
    expect(next).toMatchObject({ opacity: 50, scale: 125 });
  });

  it('overlapping updates from both windows keep both changes under the shared lock', async () => {
    const locks = installWebLocks();
    uninstall = locks.uninstall;
    const shell = createFakeShell();
    shell.state.delay = 2; // every command answers a little later, so the two updates overlap
    const main = await loadPetPage(shell.page('main'));
    const pref = await loadPetPage(shell.page('preference'));
    await Promise.all([main.onPetSettingsChanged(() => {}), pref.onPetSettingsChanged(() => {})]);
    await Promise.all([
      main.updatePetSettings({ position: { x: 5, y: 6 } }),
      pref.updatePetSettings({ scale: 150 }),
      main.updatePetSettings({ passThrough: true }),
      pref.updatePetSettings({ opacity: 40 }),
    ]);
    const want = { position: { x: 5, y: 6 }, scale: 150, passThrough: true, opacity: 40 };
    expect(shell.store.get('settings')).toMatchObject(want);
    // The broadcasts go out in the order of the writes, so both windows end on the last one.
    expect(main.getPetSettings()).toMatchObject(want);
    expect(pref.getPetSettings()).toMatchObject(want);
    expect(locks.held()).toBe(0);
  });

  it('without a lock the same overlap loses a change (what the lock is for)', async () => {
    const shell = createFakeShell();
    shell.state.delay = 2;
    const main = await loadPetPage(shell.page('main'));
    const pref = await loadPetPage(shell.page('preference'));
    await Promise.all([main.updatePetSettings({ position: { x: 5, y: 6 } }), pref.updatePetSettings({ scale: 150 })]);
    const stored = shell.store.get('settings') as { position: unknown; scale: number };
    expect(stored.position === null || stored.scale === 100).toBe(true);
  });
});
