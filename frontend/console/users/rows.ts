import { readUser } from '@/core/api';
import { nameText } from '../common';

/** One row of the user table, every field already in the shape the cells draw. */
export interface UserRow {
  /** Null when the record has no text id: such a row offers no actions. */
  id: string | null;
  email: string;
  full_name: string | null;
  is_superuser: boolean;
  is_active: boolean;
  isCurrentUser: boolean;
  /** Actions only for another account, and only once the own id is known. */
  canAct: boolean;
}

export function userRows(records: readonly unknown[], ownId: unknown): UserRow[] {
  const known = typeof ownId === 'string' && ownId !== '';
  return records.map((record) => {
    // A row that is no record still takes a line, every field missing.
    const user = readUser(record);
    const id = user && user.id !== '' ? user.id : null;
    const isCurrentUser = known && id === ownId;
    return {
      id,
      email: user?.email ?? '',
      full_name: nameText(user?.full_name),
      is_superuser: user?.is_superuser === true,
      is_active: user?.is_active === true,
      isCurrentUser,
      canAct: known && id !== null && !isCurrentUser,
    };
  });
}

/** The page index that keeps the first row of the current page in view after a size change. */
export const pageIndexForSize = (index: number, oldSize: number, newSize: number): number => Math.floor((index * oldSize) / newSize);

/** A page left past the end (the list shrank) becomes the last page. */
export const clampPageIndex = (index: number, rows: number, size: number): number =>
  Math.min(index, Math.max(0, Math.ceil(rows / size) - 1));
