// How the console writes a user record's fields: always text, never "undefined".
import type { User } from '@/core/api';

/** The name when it is non-empty text, else nothing. */
export function nameText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The greeting's name: the full name, or the address when there is none. */
export function displayName(user: User | undefined): string {
  if (!user) return '';
  return nameText(user.full_name) ?? text(user.email);
}
