// @vitest-environment node
// The stand-in's permission data against the shell's own declarations, and its check.

import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { applicationCapability, grantCounts, grantedCommands, grantKey, manifestSources } from '../permissions';
import { createStandinShell } from '../shell';

type Tree = (string | Tree)[];

/** Reads the nested brace lists of string literals between `start` and `end` in a C++ source. */
function braceLists(source: string, start: string, end: string): Tree {
  const from = source.indexOf(start);
  const to = source.indexOf(end, from);
  expect(from).toBeGreaterThanOrEqual(0);
  const text = source.slice(from + start.length, to).replace(/\/\/[^\n]*/g, '');
  const stack: Tree[] = [[]];
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '{') stack.push([]);
    else if (c === '}') {
      const done = stack.pop() as Tree;
      stack[stack.length - 1].push(done);
    } else if (c === '"') {
      const close = text.indexOf('"', i + 1);
      stack[stack.length - 1].push(text.slice(i + 1, close));
      i = close;
    }
  }
  expect(stack).toHaveLength(1);
  return stack[0][0] as Tree;
}

const cpp = readFileSync(fileURLToPath(new URL('../../../../config/permissions_data.cpp', import.meta.url)), 'utf8');

describe('permission data', () => {
  it('mirrors the shell declarations exactly', () => {
    const manifests = braceLists(cpp, 'sources = ', 'return sources;') as [string, string[], string[], string[]][];
    expect(manifests.map(([key, commands, defaultCommands, defaultSets]) => ({ key, commands, defaultCommands, defaultSets }))).toEqual(
      manifestSources.map((m) => ({ ...m })),
    );
    const [windows, permissions] = braceLists(cpp, 'capability = ', 'return capability;') as [string[], string[]];
    expect({ windows, permissions }).toEqual({ ...applicationCapability });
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
