// What a backpack card shows, derived from the cat, its latest task and the desktop cat.

import type { Cat, CatTask } from '@/core/api';
import { shortText, translate } from '@/core/i18n';

export interface TaskLine {
  text: string;
  failed: boolean;
  /** 0 to 100; a missing, non-finite or out-of-range progress is brought into range. */
  progress: number;
}

export function clampProgress(progress: unknown): number {
  if (typeof progress !== 'number' || !Number.isFinite(progress)) return 0;
  return Math.min(Math.max(progress, 0), 100);
}

const filled = (text: string | null | undefined) => (typeof text === 'string' && text !== '' ? text : null);

export const isRunning = (task: CatTask | undefined) => task?.status === 'pending' || task?.status === 'running';

/** The task lines of a card, or null when the task is not shown. */
export function taskLine(cat: Cat, task: CatTask | undefined, lang: string): TaskLine | null {
  if (!task || cat.is_public) return null;
  const shown = isRunning(task) || task.status === 'failed' || (task.status === 'success' && !cat.image_url);
  if (!shown) return null;
  const failed = task.status === 'failed';
  const text = failed
    ? (filled(task.error) ?? filled(task.message) ?? translate(lang, 'catGenerateFailed'))
    : (filled(task.message) ?? translate(lang, 'catGenerating'));
  return { text: shortText(text), failed, progress: clampProgress(task.progress) };
}
