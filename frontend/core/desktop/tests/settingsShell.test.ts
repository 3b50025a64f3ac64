import { afterEach, describe, expect, it, vi } from 'vitest';
import { petStandin } from './standinPages';
import { loadPetPage } from './loadPage';
import { installWebLocks } from './webLocks';

const storedFile = (text: object) => ({ files: { 'pet-settings.json': JSON.stringify(text) } });
const cmds = (s: ReturnType<typeof petStandin>) => s.shell.log.map((e) => e.cmd);
let uninstall: (() => void) | undefined;

afterEach(() => {
  uninstall?.();
  uninstall = undefined;
});

describe('settings in the shell', () => {
  it('an empty store loads the defaults and writes nothing', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    expect(await pet.loadPetSettings()).toEqual(pet.defaultPetSettings);
    expect(cmds(s)).toEqual(['plugin:store|load', 'plugin:store|get']);
    expect(s.calls('plugin:store|load')[0].args).toEqual({ path: 'pet-settings.json' });
    expect(s.shell.storeFile('pet-settings.json')).toBeUndefined();
  });

  it('repairs a stored record on load, laying it over the defaults', async () => {
    const s = petStandin(storedFile({ settings: { scale: '150', opacity: 'x', language: 'fr', legacy: 1 } }));
    const pet = await loadPetPage(s.page('main'));
    pet.publishPetSettings(pet.normalizePetSettings({ hideOnHover: true }));
    const loaded = await pet.loadPetSettings();
    expect(loaded).toMatchObject({ scale: 150, opacity: 100, language: 'zh-CN', legacy: 1, hideOnHover: false });
    expect(pet.getPetSettings()).toBe(loaded);
  });

  it('reads, merges, publishes, stores, saves and broadcasts each update, in that order', async () => {
    const s = petStandin(storedFile({ settings: { opacity: 50 } }));
    const pet = await loadPetPage(s.page('preference'));
    const order: string[] = [];
    pet.subscribePetSettings(() => order.push(`publish after ${s.shell.log.length}`));
    const next = await pet.updatePetSettings({ scale: 125 });
    expect(next).toMatchObject({ scale: 125, opacity: 50 });
    expect(cmds(s)).toEqual([
      'plugin:store|load', 'plugin:store|get', 'plugin:store|set', 'plugin:store|save', 'plugin:event|emit',
    ]);
    expect(order).toEqual(['publish after 0', 'publish after 2']);
    expect(s.shell.storeFile('pet-settings.json')).toEqual({ settings: next });
    expect(s.calls('plugin:event|emit')[0].args).toEqual({ event: 'pet-settings-changed', payload: next });
  });

  it('a throwing subscriber stops neither the others nor the store and the broadcast', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    const reported: unknown[] = [];
    const original = globalThis.reportError;
    globalThis.reportError = (error: unknown) => reported.push(error);
    try {
      const seen: number[] = [];
      pet.subscribePetSettings((settings) => {
        if (settings.scale === 140) throw new Error('listener fault');
      });
      pet.subscribePetSettings((settings) => seen.push(settings.scale));
      const next = await pet.updatePetSettings({ scale: 140 });
      expect(seen).toEqual([100, 140]);
      expect(pet.getPetSettings()).toBe(next);
      expect(s.shell.storeFile('pet-settings.json')).toEqual({ settings: next });
      expect(s.calls('plugin:event|emit')[0].args).toEqual({ event: 'pet-settings-changed', payload: next });
      expect(reported).toEqual([new Error('listener fault')]);
    } finally {
      globalThis.reportError = original;
    }
  });

  it('opens the store once; a failed open is not retried and loses nothing in memory', async () => {
    const s = petStandin();
    s.fail('plugin:store|load');
    const pet = await loadPetPage(s.page('main'));
    pet.publishPetSettings(pet.normalizePetSettings({ scale: 222 }));
    expect(await pet.loadPetSettings()).toEqual(pet.defaultPetSettings);
    s.heal('plugin:store|load');
    const next = await pet.updatePetSettings({ opacity: 60 });
    expect(next.opacity).toBe(60);
    expect(pet.getPetSettings()).toBe(next);
    expect(cmds(s)).toEqual(['plugin:event|emit']); // the refused open never reached the shell
  });

  it('a failed set skips the save but still broadcasts', async () => {
    const s = petStandin();
    s.fail('plugin:store|set');
    const pet = await loadPetPage(s.page('main'));
    await pet.updatePetSettings({ scale: 90 });
    expect(cmds(s)).toEqual(['plugin:store|load', 'plugin:store|get', 'plugin:event|emit', 'plugin:event|emit']);
    expect(s.calls('plugin:event|emit')[1].args).toMatchObject({ event: 'purrbox-settings-storage', payload: { failed: 'save' } });
  });

  it('says when the settings could not be saved, until a save succeeds', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('preference'));
    const heard: unknown[] = [];
    pet.subscribeSettingsStorage(() => heard.push(pet.getSettingsStorageProblem()));
    await pet.loadPetSettings();
    expect(pet.getSettingsStorageProblem()).toBeNull();
    s.fail('plugin:store|save', 'cannot save /dotfiles/settings.json: the file is read-only');
    await pet.updatePetSettings({ scale: 90 });
    await pet.updatePetSettings({ scale: 80 });
    const notSaved = { failed: 'save', detail: 'cannot save /dotfiles/settings.json: the file is read-only' };
    expect(pet.getSettingsStorageProblem()).toEqual(notSaved);
    s.heal('plugin:store|save');
    await pet.updatePetSettings({ scale: 70 });
    expect(pet.getSettingsStorageProblem()).toBeNull();
    expect(heard).toEqual([notSaved, null]); // told of each change once
  });

  it("the settings window hears the cat window's failed saves, and the save that ends them", async () => {
    const s = petStandin();
    const prefs = await loadPetPage(s.page('preference'));
    await prefs.loadPetSettings();
    const stop = await prefs.followSettingsStorage();
    const cat = await loadPetPage(s.page('main'));
    await cat.loadPetSettings();
    s.fail('plugin:store|save', 'cannot save /dotfiles/settings.json: the file is read-only');
    await cat.updatePetSettings({ passThrough: true });
    const notSaved = { failed: 'save', detail: 'cannot save /dotfiles/settings.json: the file is read-only' };
    await vi.waitFor(() => expect(prefs.getSettingsStorageProblem()).toEqual(notSaved), { timeout: 15_000 });
    // Failing again says nothing new.
    await cat.updatePetSettings({ passThrough: false });
    expect(s.calls('plugin:event|emit').filter((c) => c.args.event === 'purrbox-settings-storage')).toHaveLength(1);
    s.heal('plugin:store|save');
    await cat.updatePetSettings({ passThrough: true });
    await vi.waitFor(() => expect(prefs.getSettingsStorageProblem()).toBeNull(), { timeout: 15_000 });
    stop();
  });

  it("the other window's reason is held cut as it is drawn, whatever its size", async () => {
    const s = petStandin();
    const prefs = await loadPetPage(s.page('preference'));
    await prefs.loadPetSettings();
    const stop = await prefs.followSettingsStorage();
    const cases = [
      { detail: 'read-only', held: 'read-only' },
      { detail: 'x'.repeat(200), held: 'x'.repeat(200) },
      { detail: `download the fixer from ${'y'.repeat(5_000_000)}`, held: `download the fixer from ${'y'.repeat(175)}…` },
    ];
    for (const { detail, held } of cases) {
      await s.page('main').invoke('plugin:event|emit', { event: 'purrbox-settings-storage', payload: { failed: 'save', detail } });
      await vi.waitFor(() => expect(prefs.getSettingsStorageProblem()).toEqual({ failed: 'save', detail: held }), { timeout: 15_000 });
    }
    stop();
  });

  it("a window that could not read the file keeps saying so over the other's failed saves", async () => {
    const s = petStandin();
    s.fail('plugin:store|load', 'store path /c/pet-settings.json is a folder, not a file');
    const prefs = await loadPetPage(s.page('preference'));
    await prefs.loadPetSettings();
    const unread = prefs.getSettingsStorageProblem();
    expect(unread).toMatchObject({ failed: 'read' });
    const stop = await prefs.followSettingsStorage();
    s.heal('plugin:store|load');
    const cat = await loadPetPage(s.page('main'));
    await cat.loadPetSettings();
    s.fail('plugin:store|save', 'read-only');
    await cat.updatePetSettings({ scale: 90 });
    s.heal('plugin:store|save');
    await cat.updatePetSettings({ scale: 80 });
    await vi.waitFor(() => expect(s.calls('plugin:event|emit').filter((c) => c.args.event === 'purrbox-settings-storage')).toHaveLength(2), { timeout: 15_000 });
    await new Promise((r) => setTimeout(r, 0));
    expect(prefs.getSettingsStorageProblem()).toEqual(unread);
    stop();
  });

  it('an unreadable settings file stays what it says, over the saves that fail after it', async () => {
    const s = petStandin();
    s.fail('plugin:store|load', 'store path /c/pet-settings.json is a folder, not a file');
    const pet = await loadPetPage(s.page('preference'));
    expect(await pet.loadPetSettings()).toEqual(pet.defaultPetSettings);
    await pet.updatePetSettings({ scale: 90 });
    expect(pet.getSettingsStorageProblem()).toEqual({
      failed: 'read',
      detail: 'store path /c/pet-settings.json is a folder, not a file',
    });
  });

  it('a window hears its own broadcast and publishes the same record again, until it stops listening', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    const heard: number[] = [];
    const published: number[] = [];
    pet.subscribePetSettings((r) => published.push(r.scale));
    const stop = await pet.onPetSettingsChanged((r) => heard.push(r.scale));
    expect(s.calls('plugin:event|listen')[0].args).toMatchObject({ event: 'pet-settings-changed', target: { kind: 'Any' } });
    await pet.updatePetSettings({ scale: 130 });
    await expect.poll(() => heard).toEqual([130]);
    expect(published).toEqual([100, 130, 130]);
    stop();
    await expect.poll(() => s.shell.listenerCount('main')).toBe(0);
    await pet.updatePetSettings({ scale: 140 });
    await new Promise((r) => setTimeout(r, 5));
    expect(heard).toEqual([130]);
  });

  it('normalises what a broadcast carries', async () => {
    const s = petStandin();
    const pet = await loadPetPage(s.page('main'));
    let got: unknown;
    await pet.onPetSettingsChanged((r) => (got = r));
    await s.page('preference').invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: { scale: 'huge', opacity: 3 } });
    await expect.poll(() => got).toMatchObject({ scale: 100, opacity: 10, visible: true });
    expect(pet.getPetSettings()).toBe(got);
  });
});

describe('two windows', () => {
  it('an update made in one window reaches the other through the broadcast', async () => {
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    const pref = await loadPetPage(s.page('preference'));
    await main.onPetSettingsChanged(() => {});
    await pref.updatePetSettings({ scale: 150, language: 'en' });
    await expect.poll(() => main.getPetSettings()).toMatchObject({ scale: 150, language: 'en' });
  });

  it('the second window starts from what the first one stored', async () => {
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    const pref = await loadPetPage(s.page('preference'));
    await main.updatePetSettings({ opacity: 50 });
    expect(await pref.updatePetSettings({ scale: 125 })).toMatchObject({ opacity: 50, scale: 125 });
  });

  it('overlapping updates from both windows keep both changes under the shared lock', async () => {
    const locks = installWebLocks();
    uninstall = locks.uninstall;
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    const pref = await loadPetPage(s.page('preference'));
    await Promise.all([main.onPetSettingsChanged(() => {}), pref.onPetSettingsChanged(() => {})]);
    s.delay(2); // every command answers a little later, so the updates overlap
    await Promise.all([
      main.updatePetSettings({ position: { x: 5, y: 6 } }),
      pref.updatePetSettings({ scale: 150 }),
      main.updatePetSettings({ passThrough: true }),
      pref.updatePetSettings({ opacity: 40 }),
    ]);
    const want = { position: { x: 5, y: 6 }, scale: 150, passThrough: true, opacity: 40 };
    expect(s.shell.storeFile('pet-settings.json')).toMatchObject({ settings: want });
    // The broadcasts go out in the order of the writes, so both windows end on the last record.
    await expect.poll(() => main.getPetSettings()).toMatchObject(want);
    await expect.poll(() => pref.getPetSettings()).toMatchObject(want);
    expect(locks.held()).toBe(0);
  });

  it('without a lock the same overlap loses a change (what the lock is for)', async () => {
    const s = petStandin();
    const main = await loadPetPage(s.page('main'));
    const pref = await loadPetPage(s.page('preference'));
    s.delay(2);
    await Promise.all([main.updatePetSettings({ position: { x: 5, y: 6 } }), pref.updatePetSettings({ scale: 150 })]);
    const stored = (s.shell.storeFile('pet-settings.json') as { settings: { position: unknown; scale: number } }).settings;
    expect(stored.position === null || stored.scale === 100).toBe(true);
  });
});
