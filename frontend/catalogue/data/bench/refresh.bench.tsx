// 2,000 own cats loaded (250 pages), list pages answered after 40 ms so that one pass outlasts
// the 8 s period, a task running: the 8 s backpack refresh and the finished-task refresh in the
// same run, counted against 250 page requests (one pass).

import { afterAll, beforeAll, it } from 'vitest';
import { act } from '@testing-library/react';
import { writeFileSync } from 'node:fs';
import type { FakeBackend } from '@/test-server/server';
import { mountCatalogue, startBackend, until } from '../tests/harness';

const CATS = 2000;
const PAGES = CATS / 8;
const DELAY_MS = 40;
const out: string[] = [];
const say = (line: string) => {
  out.push(line);
  console.log(line);
};

let backend: FakeBackend;
beforeAll(async () => {
  backend = await startBackend();
});
afterAll(async () => {
  await backend.close();
  writeFileSync(process.env.BENCH_OUT ?? '/tmp/catalogue-refresh-bench.txt', `${out.join('\n')}\n`);
});

it('refreshes of a long backpack', async () => {
  backend.reset('empty');
  const email = 'bench@purrbox.test';
  backend.seed({
    users: [{ email, credits: 1000 }],
    cats: Array.from({ length: CATS }, (_, i) => ({ name: `Cat ${String(i).padStart(4, '0')}`, owner: email })),
  });
  localStorage.setItem('access_token', backend.login(email));
  const page = await mountCatalogue();
  await until(() => page.catalogue.backpack.loaded.length === 8, 60000);
  // A running task of one of the cats.
  const first = page.catalogue.backpack.loaded[0];
  backend.seed({ tasks: [{ email, cat_id: first.id, kind: 'walk', status: 'running' }] });
  while (page.catalogue.backpack.hasNextPage) {
    await act(() => page.catalogue.backpack.loadMore());
  }
  if (page.catalogue.backpack.loaded.length !== CATS) throw new Error(`loaded ${page.catalogue.backpack.loaded.length}`);
  // The task list as the page polls it, with the new task running.
  await until(() => page.catalogue.anyTaskRunning, 30000);

  backend.inject({ operation: 'listMyCats', delayMs: DELAY_MS, times: 0 });
  const mark = backend.requests().at(-1)?.seq ?? 0;
  const started = performance.now();
  const listRequests = () => backend.requests({ since: mark, operation: 'listMyCats' }).length;
  // The 8 s refresh starts a pass; the task then finishes and its refresh comes during the pass.
  await until(() => listRequests() > 0, 20000);
  const passStarted = performance.now();
  await until(() => listRequests() > 20, 20000);
  backend.advanceTasks({ toEnd: true });
  await until(() => !page.catalogue.anyTaskRunning, 20000);
  const finishedAt = performance.now();
  // Every refresh asked for has ended: nothing fetching, and the 8 s timer stopped with the task.
  await until(() => page.client.isFetching({ queryKey: ['myCats'] }) === 0 && listRequests() >= PAGES, 60000);
  const ended = performance.now();
  backend.clearInjections();
  const requests = listRequests();
  page.unmount();

  say(`own cats loaded: ${CATS} (${PAGES} pages), list pages answered after ${DELAY_MS} ms`);
  say(`8 s refresh began ${((passStarted - started) / 1000).toFixed(1)} s in; task finished ${((finishedAt - passStarted) / 1000).toFixed(1)} s into the pass; last page ${((ended - passStarted) / 1000).toFixed(1)} s into it`);
  say(`list page requests for the 8 s and finished-task refreshes: ${requests} (one pass: ${PAGES})`);
  say(`requests per refresh pass: ${(requests / PAGES).toFixed(2)}`);
  say(`ratio: ${(requests / PAGES).toFixed(2)}`);
});
