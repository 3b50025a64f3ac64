// @vitest-environment node
// The stand-in's permission data against the shell's own declarations, and its check.

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { applicationCapability, grantCounts, grantedCommands, grantKey, manifestSources } from '../permissions';
import { createStandinShell } from '../shell';
// @ts-expect-error: a plain script, without types
import { cppPath, permissionsDataText, readDeclarations, tsPath } from '../tools/permissions-data.mjs';

const cpp = readFileSync(cppPath, 'utf8');

describe('permission data', () => {
  it('mirrors the shell declarations exactly, as the script writes them', () => {
    const { manifests, capability } = readDeclarations(cpp);
    expect(manifests).toEqual(manifestSources.map((m) => ({ ...m })));
    expect(capability).toEqual({ ...applicationCapability });
    expect(readFileSync(tsPath, 'utf8'), 'run node shell/standin/tools/permissions-data.mjs').toBe(permissionsDataText(cpp));
  });

  it('derives the table the shell has: keys in byte order, doubled keys, totals', () => {
    expect(grantedCommands).toHaveLength(125);
    expect([...grantCounts.values()].reduce((a, b) => a + b, 0)).toBe(191);
    expect([...grantedCommands].sort()).toEqual(grantedCommands);
    expect(grantCounts.get('plugin:menu|popup')).toBe(2);
    expect(grantCounts.get('plugin:app|default_window_icon')).toBe(1);
    expect(grantCounts.get('plugin:window|scale_factor')).toBe(2);
    expect(grantCounts.has('plugin:log|log')).toBe(false);
  });
});

describe('stand-in check', () => {
  const shell = createStandinShell();

  it('answers exactly the granted commands', () => {
    expect([...shell.answeredCommands].sort()).toEqual([...grantedCommands]);
  });

  it('allows only granted keys, only to the two windows of the local origin', async () => {
    const senders = [
      { label: 'main', localOrigin: true },
      { label: 'preference', localOrigin: true },
      { label: 'other', localOrigin: true },
      { label: 'main', localOrigin: false },
    ];
    const granted = new Set(grantedCommands);
    const passed = new Map<string, string[]>();
    for (const s of senders) {
      const page = shell.connect(s.label, () => {}, { localOrigin: s.localOrigin });
      for (const m of manifestSources) {
        for (const c of m.commands) {
          const key = grantKey(m.key, c);
          // Arguments are left out: a passed check shows as any text other than the refusal.
          const outcome = await page.invoke(key, {}).then(
            () => 'ok',
            (e: Error) => e.message,
          );
          const refused = outcome === `Command ${key} not allowed by ACL`;
          if (!refused) passed.set(`${s.label}/${s.localOrigin}`, [...(passed.get(`${s.label}/${s.localOrigin}`) ?? []), key]);
          const upper = `plugin:${key.slice(7).toUpperCase()}`;
          await expect(page.invoke(upper, {})).rejects.toThrow(`Command ${upper} not allowed by ACL`);
          expect(refused).toBe(!(granted.has(key) && s.label !== 'other' && s.localOrigin));
        }
      }
      page.disconnect();
    }
    expect([...passed.keys()]).toEqual(['main/true', 'preference/true']);
    expect(passed.get('main/true')).toHaveLength(125);
    const main = shell.connect('main', () => {});
    await expect(main.invoke('plugin:log|log', {})).rejects.toThrow('Command plugin:log|log not allowed by ACL');
    await expect(main.invoke('greet', {})).rejects.toThrow('Command greet not found');
    await expect(main.invoke(42 as unknown as string, {})).rejects.toThrow('invalid message');
    await expect(main.invoke('plugin:app|name', [1, 2])).rejects.toThrow('invalid message');
  });
});
