// Server answers as the catalogue reads them. A list answer without a `data` list is a failed
// request; entries and fields of the wrong type count as missing, so nothing downstream crashes.

import type { Cat, CatTask, CatTaskStatus, CreditsSummary } from '@/core/api';

/** One page of cats as served: the usable cats, how many entries came, and `count` when it was a number. */
export interface CatPage {
  data: Cat[];
  /** Entries in the answer, usable or not: the offset of the next page counts them all. */
  served: number;
  count?: number;
}

export interface TaskList {
  data: CatTask[];
  count?: number;
}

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

function listOf(answer: unknown, what: string): unknown[] {
  if (!isRecord(answer) || !Array.isArray(answer.data)) throw new MalformedAnswerError(what);
  return answer.data;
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

export function readCatPage(answer: unknown): CatPage {
  const entries = listOf(answer, 'cat list');
  const count = finite((answer as Raw).count);
  const data = entries.map(readCat).filter((cat): cat is Cat => cat !== null);
  return count === undefined ? { data, served: entries.length } : { data, served: entries.length, count };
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

export function readTaskList(answer: unknown): TaskList {
  const data = listOf(answer, 'task list')
    .map(readTask)
    .filter((task): task is CatTask => task !== null);
  const count = finite((answer as Raw).count);
  return count === undefined ? { data } : { data, count };
}

/** The task an order or a new cat answered with, when it names its cat. */
export function orderedTask(answer: unknown): CatTask | null {
  if (!isRecord(answer)) return null;
  const task = readTask(answer.task);
  return task && task.cat_id ? task : null;
}

// Credits summary: any field may be missing or of the wrong type.

const cost = (value: unknown): number | undefined => {
  const n = finite(value);
  return n !== undefined && n >= 0 ? n : undefined;
};

/** The GIF cost: `gif_cost`, else `generate_cost`, else 100. */
export function gifCost(summary: CreditsSummary | null | undefined): number {
  return cost(summary?.gif_cost) ?? cost(summary?.generate_cost) ?? 100;
}

/** The balance when the summary holds a number, else null (unknown). */
export function knownBalance(summary: CreditsSummary | null | undefined): number | null {
  return finite(summary?.credits) ?? null;
}

/** Cost checks refuse only when the balance is known and lower than the cost. */
export function creditsShort(summary: CreditsSummary | null | undefined, price: number): boolean {
  const balance = knownBalance(summary);
  return balance !== null && balance < price;
}
