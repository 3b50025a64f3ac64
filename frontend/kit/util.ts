import { useId } from 'react';

/** Joins class names in the given order, dropping empty ones. */
export function cx(...names: Array<string | false | null | undefined>): string {
  return names.filter(Boolean).join(' ');
}

/** A page-unique id fit for element ids: React's id without colons or other punctuation. */
export function useKitId(prefix: string): string {
  return prefix + useId().replace(/[^A-Za-z0-9_-]/g, '');
}

/** Looks a local class name up in a style module; unknown names give no class. */
export function pick(styles: Record<string, string>, local: string | undefined | false): string | undefined {
  return local ? styles[local] : undefined;
}
