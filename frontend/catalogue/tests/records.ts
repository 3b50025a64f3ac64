// Record makers for the catalogue's tests: a private cat without pictures and a running task of
// it; each test lays over what its case is about.

import type { Cat, CatTask } from '@/core/api';

export const catRecord = (over: Partial<Cat> = {}): Cat => ({
  id: 'c1',
  name: 'Biscuit',
  is_public: false,
  image_url: null,
  gif_url: null,
  image_cute_url: null,
  gif_cute_url: null,
  gif_sleep_url: null,
  ...over,
});

export const taskRecord = (over: Partial<CatTask> = {}): CatTask => ({
  id: 't1',
  cat_id: 'c1',
  status: 'running',
  progress: 0,
  message: null,
  error: null,
  ...over,
});
