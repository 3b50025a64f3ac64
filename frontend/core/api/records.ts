// Server answers as the pages read them. A list answer without a `data` list is a failed request;
// entries and fields of the wrong type count as missing, so nothing downstream crashes.

import type { Cat, CatTask, CatTaskStatus, PagedList } from './types';

export class MalformedAnswerError extends Error {
  constructor(what: string) {
    super(`malformed ${what} answer`);
    this.name = 'MalformedAnswerError';
  }
}

type Raw = Record<string, unknown>;

const isRecord = (value: unknown): value is Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const textOrNull = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const finite = (value: unknown): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;
const hasId = (entry: unknown): entry is Raw & { id: string } =>
  isRecord(entry) && typeof entry.id === 'string' && entry.id !== '';

/** The entries and, when it is a number, the `count` of a list answer. */
function readList<T>(answer: unknown, what: string, read: (entry: unknown) => T | null): PagedList<T> {
  if (!isRecord(answer) || !Array.isArray(answer.data)) throw new MalformedAnswerError(what);
  const data = answer.data.map(read).filter((entry): entry is T => entry !== null);
  const count = finite(answer.count);
  // A list without a number `count` ends only on an empty page.
  return (count === undefined ? { data } : { data, count }) as PagedList<T>;
}

export function readCat(entry: unknown): Cat | null {
  if (!hasId(entry)) return null;
  return {
    ...entry,
    id: entry.id,
    name: textOrNull(entry.name) ?? '',
    is_public: entry.is_public === true,
    in_backpack: entry.in_backpack === true,
    image_url: textOrNull(entry.image_url),
    gif_url: textOrNull(entry.gif_url),
    image_cute_url: textOrNull(entry.image_cute_url),
    gif_cute_url: textOrNull(entry.gif_cute_url),
    gif_sleep_url: textOrNull(entry.gif_sleep_url),
  };
}

export function readTask(entry: unknown): CatTask | null {
  if (!hasId(entry)) return null;
  return {
    ...entry,
    id: entry.id,
    cat_id: typeof entry.cat_id === 'string' && entry.cat_id !== '' ? entry.cat_id : null,
    // An unknown status is kept as text: it is neither running nor finished.
    status: (textOrNull(entry.status) ?? '') as CatTaskStatus,
    progress: finite(entry.progress) ?? 0,
    message: textOrNull(entry.message),
    error: textOrNull(entry.error),
  };
}

export const readCatPage = (answer: unknown): PagedList<Cat> => readList(answer, 'cat list', readCat);
export const readTaskList = (answer: unknown): PagedList<CatTask> => readList(answer, 'task list', readTask);

/** The task an order or a new cat answered with, when it names its cat; else null. */
export function orderedTask(answer: unknown): CatTask | null {
  if (!isRecord(answer)) return null;
  const task = readTask(answer.task);
  return task && task.cat_id ? task : null;
}
