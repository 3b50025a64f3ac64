// Server answers as the pages read them. A list answer without a `data` list is a failed request;
// entries and fields of the wrong type count as missing, so nothing downstream crashes.

import type {
  AppRelease,
  Cat,
  CatTask,
  CatTaskStatus,
  CreditPackage,
  CreditsSummary,
  LedgerEntry,
  PagedList,
  User,
} from './types';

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
/** A cost, a price or the credits a package adds: a finite number of zero or more. */
const nonNegative = (value: unknown): number | undefined => {
  const n = finite(value);
  return n !== undefined && n >= 0 ? n : undefined;
};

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

/** A user record (the current user, a row of the user list); null when the answer is no record. */
export function readUser(answer: unknown): User | null {
  if (!isRecord(answer)) return null;
  const avatar = textOrNull(answer.avatar);
  const credits = finite(answer.credits);
  return {
    id: textOrNull(answer.id) ?? '',
    email: textOrNull(answer.email) ?? '',
    full_name: textOrNull(answer.full_name),
    is_superuser: answer.is_superuser === true,
    is_active: answer.is_active === true,
    avatar: avatar === '' ? null : avatar,
    ...(credits === undefined ? {} : { credits }),
  };
}

/** A recharge package that can be offered: an id to send back, and credits and price that are amounts. */
function readPackage(entry: unknown): CreditPackage | null {
  if (!hasId(entry)) return null;
  const credits = nonNegative(entry.credits);
  const price = nonNegative(entry.price_cny);
  if (credits === undefined || price === undefined) return null;
  return {
    id: entry.id,
    label_zh: textOrNull(entry.label_zh) ?? '',
    label_en: textOrNull(entry.label_en) ?? '',
    credits,
    price_cny: price,
  };
}

/**
 * The credits summary: a balance that is no finite number, and a cost or price that is negative
 * or no number, are missing (the readers' defaults show); packages that cannot be offered are left out.
 */
export function readCreditsSummary(answer: unknown): CreditsSummary | null {
  if (!isRecord(answer)) return null;
  const summary: CreditsSummary = {};
  const credits = finite(answer.credits);
  if (credits !== undefined) summary.credits = credits;
  for (const field of ['image_cost', 'gif_cost', 'generate_cost', 'buy_once_price_cny'] as const) {
    const value = nonNegative(answer[field]);
    if (value !== undefined) summary[field] = value;
  }
  if (Array.isArray(answer.packages)) {
    summary.packages = answer.packages.map(readPackage).filter((pack): pack is CreditPackage => pack !== null);
  }
  return summary;
}

function readLedgerEntry(entry: unknown): LedgerEntry | null {
  if (!isRecord(entry)) return null;
  return {
    id: textOrNull(entry.id) ?? '',
    amount: finite(entry.amount),
    reason: textOrNull(entry.reason) ?? '',
    created_at: textOrNull(entry.created_at) ?? '',
    balance_after: finite(entry.balance_after),
  };
}

/** The published release; null when the answer is no record. */
export function readRelease(answer: unknown): AppRelease | null {
  if (!isRecord(answer)) return null;
  return { version: textOrNull(answer.version) ?? '', download_url: textOrNull(answer.download_url) ?? '' };
}

/** A reader for a query: an answer that is no record fails the request instead of reading as null. */
function required<T>(read: (answer: unknown) => T | null, what: string): (answer: unknown) => T {
  return (answer) => {
    const record = read(answer);
    if (record === null) throw new MalformedAnswerError(what);
    return record;
  };
}

export const readCurrentUser = required(readUser, 'user');
export const readCreditsAnswer = required(readCreditsSummary, 'credits');

export const readCatPage = (answer: unknown): PagedList<Cat> => readList(answer, 'cat list', readCat);
export const readTaskList = (answer: unknown): PagedList<CatTask> => readList(answer, 'task list', readTask);
export const readLedgerPage = (answer: unknown): PagedList<LedgerEntry> => readList(answer, 'ledger', readLedgerEntry);

/** The task an order or a new cat answered with, when it names its cat; else null. */
export function orderedTask(answer: unknown): CatTask | null {
  if (!isRecord(answer)) return null;
  const task = readTask(answer.task);
  return task && task.cat_id ? task : null;
}
