// The console's user list, read page by page.

import { UsersService } from './services';

export const usersPageSize = 100;

/**
 * Every account, in pages of 100: the first answer is drawn at once, the next pages follow while
 * `count` says there are more. A short page, a page without a new id or reaching `count` ends it;
 * duplicate ids are dropped. An answer without a `data` array fails the list.
 */
export async function* readAllUsers(
  readPage: (skip: number) => Promise<unknown> = (skip) => UsersService.readUsers({ skip, limit: usersPageSize }),
): AsyncGenerator<unknown[]> {
  const seen = new Set<string>();
  let skip = 0;
  let total = 0;
  for (;;) {
    const answer = (await readPage(skip)) as { data?: unknown; count?: unknown } | null;
    const rows = answer && Array.isArray(answer.data) ? (answer.data as unknown[]) : null;
    if (!rows) throw new Error('user list answer without a data array');
    const fresh = rows.filter((row) => {
      const id = (row as { id?: unknown } | null)?.id;
      if (typeof id !== 'string') return true;
      if (seen.has(id)) return false;
      seen.add(id);
      return true;
    });
    const newIds = fresh.some((row) => typeof (row as { id?: unknown } | null)?.id === 'string');
    total += fresh.length;
    yield fresh;
    skip += rows.length;
    const count = typeof answer?.count === 'number' ? answer.count : 0;
    if (rows.length < usersPageSize || !newIds || total >= count) return;
  }
}
