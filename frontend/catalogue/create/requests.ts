// The two create requests and the cache work after one succeeds.

import type { QueryClient } from '@tanstack/react-query';
import { CatsService, type CatFromTraits, type CatFromUploadForm, type CatTask, type PagedList, type TaskReply } from '@/core/api';
import { myCatTasksKey } from '@/core/api/queries';
import { refresh, refreshPlans } from '@/core/api/refresh';
import { withTaskAtHead } from '../data';
import { traitValue } from './traitOptions';
import type { CreateCatFields } from './useCreateCatForm';

const trimmedOrNull = (text: string) => (text.trim() === '' ? null : text.trim());

export function traitsBody(f: CreateCatFields): CatFromTraits {
  const t = (field: keyof CreateCatFields['traits']) => traitValue(f.traits[field].preset, f.traits[field].custom);
  return {
    name: trimmedOrNull(f.name),
    breed: t('breed'),
    art_style: f.artStyle,
    face: t('face'),
    body: t('body'),
    fur_color: t('fur_color'),
    fur_length: t('fur_length'),
    fur_texture: t('fur_texture'),
    user_note: trimmedOrNull(f.note),
  };
}

/** The multipart fields of an upload; a blank name or background is left out. */
export function uploadForm(f: CreateCatFields, photo: Blob): CatFromUploadForm {
  const form: CatFromUploadForm = { image: photo, art_style: f.artStyle };
  const name = trimmedOrNull(f.name);
  const background = trimmedOrNull(f.background);
  if (name !== null) form.name = name;
  if (background !== null) form.background = background;
  return form;
}

export function sendCreateCat(f: CreateCatFields): Promise<TaskReply> {
  if (f.mode === 'upload' && f.photo) return CatsService.createCatFromUpload({ formData: uploadForm(f, f.photo) });
  return CatsService.createCatFromTraits({ requestBody: traitsBody(f) });
}

export const isTaskRecord = (task: unknown): task is CatTask =>
  !!task && typeof task === 'object' && typeof (task as CatTask).id === 'string' && typeof (task as CatTask).cat_id === 'string' && (task as CatTask).cat_id !== '';

/** After a success: the task written first, then the lists and balances refreshed in turn. */
export async function afterCreated(client: QueryClient, token: string, reply: unknown): Promise<void> {
  const task = reply && typeof reply === 'object' ? (reply as Partial<TaskReply>).task : undefined;
  if (isTaskRecord(task)) client.setQueryData<PagedList<CatTask>>(myCatTasksKey(token), (cached) => withTaskAtHead(cached, task, { dropSameCat: true }));
  await refresh(client, refreshPlans.afterCreateCat(token));
}
