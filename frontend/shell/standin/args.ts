// Argument readers of the stand-in's commands: a wrong type is an "invalid args" error, as in the
// shell.

import type { Args, Json } from './model';

export function fail(message: string): never {
  throw new Error(message);
}

export function str(args: Args, key: string): string {
  const v = args[key];
  return typeof v === 'string' ? v : fail(`invalid args: \`${key}\` must be a string`);
}
export function optStr(args: Args, key: string): string | null {
  const v = args[key];
  if (v === undefined || v === null) return null;
  return typeof v === 'string' ? v : fail(`invalid args: \`${key}\` must be a string or null`);
}
export function num(args: Args, key: string): number {
  const v = args[key];
  return typeof v === 'number' && Number.isFinite(v) ? v : fail(`invalid args: \`${key}\` must be a number`);
}
export function int(args: Args, key: string): number {
  const v = num(args, key);
  return Number.isInteger(v) ? v : fail(`invalid args: \`${key}\` must be an integer`);
}
export function bool(args: Args, key: string): boolean {
  const v = args[key];
  return typeof v === 'boolean' ? v : fail(`invalid args: \`${key}\` must be a boolean`);
}
export function obj(args: Args, key: string): Args {
  const v = args[key];
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : fail(`invalid args: \`${key}\` must be an object`);
}
export function optObj(args: Args, key: string): Args | null {
  const v = args[key];
  if (v === undefined || v === null) return null;
  return obj(args, key);
}
export function arr(args: Args, key: string): Json[] {
  const v = args[key];
  return Array.isArray(v) ? v : fail(`invalid args: \`${key}\` must be an array`);
}
export function bytes(args: Args, key: string): number[] {
  const list = arr(args, key);
  for (const b of list) {
    if (typeof b !== 'number' || !Number.isInteger(b) || b < 0 || b > 255) fail(`invalid args: \`${key}\` must hold bytes`);
  }
  return list as number[];
}

/** {"Logical": {..}} or {"Physical": {..}} -> physical numbers. */
export function scaled(value: Json, scale: number, a: string, b: string): [number, number] {
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
    const kind = 'Logical' in value ? 'Logical' : 'Physical' in value ? 'Physical' : null;
    const inner = kind ? value[kind] : null;
    if (kind && inner && typeof inner === 'object' && !Array.isArray(inner)) {
      const x = inner[a];
      const y = inner[b];
      if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y)) {
        return kind === 'Logical' ? [Math.round(x * scale), Math.round(y * scale)] : [Math.round(x), Math.round(y)];
      }
    }
  }
  return fail('invalid args: `value` must be a logical or physical value');
}

export function wire(value: unknown): Json {
  return value === undefined ? null : (JSON.parse(JSON.stringify(value)) as Json);
}

// ---- posix path text helpers (the shell runs on Linux)
