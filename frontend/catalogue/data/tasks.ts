// Generation tasks: the latest per cat, what keeps the poll going, and finished-task detection.

import type { CatTask, PagedList } from '@/core/api';

type TaskList = PagedList<CatTask>;

export const TASK_POLL_MS = 2500;
export const BACKPACK_REFRESH_MS = 8000;

export const isUnfinished = (task: Pick<CatTask, 'status'>): boolean =>
  task.status === 'pending' || task.status === 'running';
const isFinished = (status: string | undefined): boolean => status === 'success' || status === 'failed';

/** For each cat, the first task met in list order (newest first); tasks without a cat are skipped. */
export function latestTaskByCat(tasks: readonly CatTask[] | undefined): ReadonlyMap<string, CatTask> {
  const latest = new Map<string, CatTask>();
  for (const task of tasks ?? []) {
    if (!task.cat_id || latest.has(task.cat_id)) continue;
    latest.set(task.cat_id, task);
  }
  return latest;
}

/** Some cat's latest task is pending or running (drives the 8 s backpack refresh). */
export function anyLatestTaskRunning(latest: ReadonlyMap<string, CatTask>): boolean {
  for (const task of latest.values()) if (isUnfinished(task)) return true;
  return false;
}

/** The poll runs while any task of the last answer, not only the latest per cat, is unfinished. */
export function taskPollInterval(list: Pick<TaskList, 'data'> | undefined): number | false {
  return list?.data.some(isUnfinished) ? TASK_POLL_MS : false;
}

/**
 * Walks a new task answer against the statuses seen so far (updated in place). True when a task
 * seen pending or running is now finished; a task first seen finished triggers nothing.
 */
export function noteTaskStatuses(tasks: readonly CatTask[], seen: Map<string, string>): boolean {
  let finished = false;
  for (const task of tasks) {
    const before = seen.get(task.id);
    if ((before === 'pending' || before === 'running') && isFinished(task.status)) finished = true;
    if (task.status) seen.set(task.id, task.status);
  }
  return finished;
}

/**
 * The cached task list with a just-ordered task at its head, without the task of the same id;
 * a new cat's task also drops older tasks of the same cat.
 */
export function withTaskAtHead(
  cached: TaskList | undefined,
  task: CatTask,
  options: { dropSameCat?: boolean } = {},
): TaskList {
  const rest = (cached?.data ?? []).filter(
    (other) => other.id !== task.id && !(options.dropSameCat && other.cat_id === task.cat_id),
  );
  const data = [task, ...rest];
  return { data, count: data.length };
}
