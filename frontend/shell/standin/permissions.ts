// The permission table as the shell builds it, from the same declarations, and its check.

import { applicationCapability, manifestSources, type ManifestSource } from './permissions_data';

export { applicationCapability, manifestSources };

const dashed = (command: string) => command.replaceAll('_', '-');
export const allowRuleId = (command: string) => `allow-${dashed(command)}`;
export const denyRuleId = (command: string) => `deny-${dashed(command)}`;

export function grantKey(manifestKey: string, command: string): string {
  return `plugin:${manifestKey.startsWith('core:') ? manifestKey.slice(5) : manifestKey}|${command}`;
}

function manifestOf(key: string): ManifestSource {
  const m = manifestSources.find((s) => s.key === key);
  if (!m) throw new Error(`unknown permission manifest: ${key}`);
  return m;
}

/** Expands "<manifest key>:<set or rule id>" into the grant keys it allows. */
function resolve(reference: string, out: string[]): void {
  const colon = reference.lastIndexOf(':');
  if (colon < 0) throw new Error(`permission without a manifest: ${reference}`);
  const manifest = manifestOf(reference.slice(0, colon));
  const id = reference.slice(colon + 1);
  if (id === 'default') {
    for (const c of manifest.defaultCommands) out.push(grantKey(manifest.key, c));
    for (const set of manifest.defaultSets) resolve(set, out);
    return;
  }
  const command = manifest.commands.find((c) => allowRuleId(c) === id);
  if (command !== undefined) {
    out.push(grantKey(manifest.key, command));
    return;
  }
  if (manifest.commands.some((c) => denyRuleId(c) === id)) return; // a denial grants nothing
  throw new Error(`unknown permission: ${reference}`);
}

/** Grant key -> number of grants, keys in ascending byte order. */
export function buildGrantCounts(): Map<string, number> {
  const counts = new Map<string, number>();
  for (const permission of applicationCapability.permissions) {
    const keys: string[] = [];
    resolve(permission, keys);
    for (const k of keys) counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  const sorted = [...counts.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return new Map(sorted.map((k) => [k, counts.get(k) as number]));
}

export const grantCounts: ReadonlyMap<string, number> = buildGrantCounts();
export const grantedCommands: readonly string[] = [...grantCounts.keys()];
const granted = new Set(grantedCommands);
const windows = new Set(applicationCapability.windows);

export type CheckResult = { allowed: true } | { allowed: false; error: string };

/** The shell's check: local origin, a granted key, a window of the grants. */
export function checkPageCommand(name: string, localOrigin: boolean, windowLabel: string): CheckResult {
  if (!name.startsWith('plugin:')) return { allowed: false, error: `Command ${name} not found` };
  if (localOrigin && windows.has(windowLabel) && granted.has(name)) return { allowed: true };
  return { allowed: false, error: `Command ${name} not allowed by ACL` };
}
