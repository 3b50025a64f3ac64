// Faults a test puts on a command: it fails without acting, answers late, or waits for release.

import { describe, expect, it } from 'vitest';
import { createStandinShell } from '../index';

describe('stand-in command faults', () => {
  it('a failing command does not act, is logged with its text, and works again once healed', async () => {
    const shell = createStandinShell();
    shell.failCommand('plugin:autostart|enable', 'the entry cannot be written');
    await expect(shell.invoke('preference', 'plugin:autostart|enable')).rejects.toThrow('the entry cannot be written');
    expect(shell.fixtures.autostart).toBe(false);
    expect(shell.calls('plugin:autostart|enable')[0].error).toBe('the entry cannot be written');
    shell.heal('plugin:autostart|enable');
    await shell.invoke('preference', 'plugin:autostart|enable');
    expect(shell.fixtures.autostart).toBe(true);
  });

  it('a held command acts only when released; a lagging one acts at once and answers later', async () => {
    const shell = createStandinShell();
    const release = shell.holdCommand('plugin:autostart|enable');
    let answered = false;
    const call = shell.invoke('preference', 'plugin:autostart|enable').then(() => (answered = true));
    await new Promise((r) => setTimeout(r, 20));
    expect([shell.fixtures.autostart, answered]).toEqual([false, false]);
    release();
    await call;
    expect(shell.fixtures.autostart).toBe(true);

    shell.lagCommand('plugin:autostart|disable', 60);
    const started = Date.now();
    const late = shell.invoke('preference', 'plugin:autostart|disable');
    await Promise.resolve();
    expect(shell.fixtures.autostart).toBe(false);
    await late;
    expect(Date.now() - started).toBeGreaterThanOrEqual(50);
  });

  it('disabling launch at login without an entry fails as the shell does', async () => {
    const shell = createStandinShell();
    await expect(shell.invoke('preference', 'plugin:autostart|disable')).rejects.toThrow(/^launch at login is not enabled/);
  });
});
