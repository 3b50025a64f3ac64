// The catalogue's rules as tables: paging and its end, the held backpack answer, merging, tasks,
// costs, the desktop-cat sync and the answers of the wrong shape.

import { describe, expect, it, vi } from 'vitest';
import { nextCatPage, orderedTask, readCatPage, readTaskList, type Cat, type CatTask, type PagedList } from '@/core/api';
import { defaultCatGifUrl } from '@/core/desktop/catPictures';
import { desktopPatchFor, desktopSyncPatch, readyForDesktop } from '../desktop';
import { mergeCatLists } from '../merge';
import { createCatPager, loadedCats } from '../paging';
import { creditsShort, gifCost, knownBalance } from '../credits';
import {
  anyLatestTaskRunning,
  latestTaskByCat,
  noteTaskStatuses,
  taskPollInterval,
  withTaskAtHead,
} from '../tasks';
import { catRecord, taskRecord } from '../../tests/records';

const cat = (id: string, more: Partial<Cat> = {}): Cat => catRecord({ id, name: id, ...more });
const cats = (n: number, from = 0) => Array.from({ length: n }, (_, i) => cat(`c${from + i}`));
const page = (n: number, count?: number, from = 0): PagedList<Cat> =>
  (count === undefined ? { data: cats(n, from) } : { data: cats(n, from), count }) as PagedList<Cat>;
const task = (id: string, cat_id: string | null, status: string): CatTask =>
  taskRecord({ id, cat_id, status: status as CatTask['status'] });
const ids = (list: readonly { id: string }[]) => list.map((c) => c.id);

describe('paging', () => {
  it.each([
    ['a full first page of 20', [page(8, 20)], 8],
    ['two full pages of 20', [page(8, 20), page(8, 20)], 16],
    ['all 20 served', [page(8, 20), page(8, 20), page(4, 20)], undefined],
    ['exactly count', [page(8, 8)], undefined],
    ['an empty page', [page(8, 20), page(0, 20)], undefined],
    ['no count: only an empty page ends', [page(8), page(3)], 11],
    ['no count, empty', [page(8), page(0)], undefined],
    ['count 0 with cats', [page(8, 0)], undefined],
  ])('%s → next skip %s', (_name, pages, next) => {
    expect(nextCatPage(pages)).toBe(next);
  });

  it('repeated ids over shifted pages give one entry each, in order', () => {
    const data = { pages: [page(8, 20), { data: [cat('c7'), ...cats(3, 8)], count: 20 }] };
    expect(ids(loadedCats(data))).toEqual([...ids(cats(8)), 'c8', 'c9', 'c10']);
  });
});

describe('the held my-cats answer', () => {
  const serving = (answers: PagedList<Cat>[]) => {
    const ask = vi.fn(async () => answers.shift() ?? page(0));
    return ask;
  };

  it('20 cats in one answer give pages of 8, 8 and 4 from one request', async () => {
    const pager = createCatPager();
    const ask = serving([page(20, 20)]);
    const got = [await pager.page('t:', 0, ask), await pager.page('t:', 8, ask), await pager.page('t:', 16, ask)];
    expect(got.map((p) => p.data.length)).toEqual([8, 8, 4]);
    expect(ids(got[2].data)).toEqual(['c16', 'c17', 'c18', 'c19']);
    expect(got.map((p) => p.count)).toEqual([20, 20, 20]);
    expect(nextCatPage(got)).toBeUndefined();
    expect(ask).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['count missing', undefined, 20],
    ['count 0', 0, 20],
    ['count larger', 30, 30],
  ])('the first page of a long answer with %s counts %s', async (_name, count, expected) => {
    const pager = createCatPager();
    expect((await pager.page('t:', 0, serving([page(20, count)]))).count).toBe(expected);
  });

  it('a refresh asks the server again for the first page and renews the held answer', async () => {
    const pager = createCatPager();
    const ask = serving([page(20, 20), page(12, 12, 100)]);
    await pager.page('t:', 0, ask);
    await pager.page('t:', 0, ask);
    expect(ask).toHaveBeenCalledTimes(2);
    expect(ids((await pager.page('t:', 8, ask)).data)).toEqual(['c108', 'c109', 'c110', 'c111']);
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it('another key asks the server; an answer of 8 or fewer drops the held one', async () => {
    const pager = createCatPager();
    const ask = serving([page(20, 20), page(5, 5, 50), page(8, 30, 60), page(8, 30, 70)]);
    await pager.page('t:', 0, ask);
    // Another search: the held answer is not used, and the server's short page drops it.
    expect(ids((await pager.page('t:mo', 8, ask)).data)).toEqual(ids(cats(5, 50)));
    expect(pager.held()).toBeNull();
    // The first key again: nothing held any more, so its later pages come from the server.
    expect((await pager.page('t:', 8, ask)).data[0].id).toBe('c60');
    expect((await pager.page('t:', 16, ask)).count).toBe(30);
    expect(ask).toHaveBeenCalledTimes(4);
  });
});

describe('merging', () => {
  const defaults = [cat('d1', { name: 'Mochi', is_public: true }), cat('d2', { name: 'Tofu', is_public: true })];
  const own = [cat('o1', { name: 'Biscuit' }), cat('d2', { name: 'Tofu' }), cat('o2', { name: 'mochi jr' })];
  it.each([
    ['all, defaults first, a default owned too appears once', own, true, '', ['d1', 'd2', 'o1', 'o2']],
    ['a search in capitals finds lower-case names', [own[2]], true, ' MOCH ', ['d1', 'o2']],
    ['a search of spaces filters nothing', own, true, '   ', ['d1', 'd2', 'o1', 'o2']],
    ['a guest gets the default cats only', own, false, '', ['d1', 'd2']],
    ['a list never loaded adds none', [], true, '', ['d1', 'd2']],
  ])('%s', (_name, loaded, loggedIn, search, expected) => {
    // The own cats come already filtered by the server; only the defaults are filtered here.
    expect(ids(mergeCatLists({ defaults, loaded, loggedIn, search }))).toEqual(expected);
  });

  it('default cats absent or failed: the loaded cats alone; a cat without a name matches only a blank search', () => {
    expect(ids(mergeCatLists({ defaults: undefined, loaded: own, loggedIn: true, search: '' }))).toEqual(['o1', 'd2', 'o2']);
    const nameless = [{ ...cat('d3'), name: undefined as unknown as string }];
    expect(ids(mergeCatLists({ defaults: nameless, loaded: [], loggedIn: false, search: 'a' }))).toEqual([]);
    expect(ids(mergeCatLists({ defaults: nameless, loaded: [], loggedIn: false, search: ' ' }))).toEqual(['d3']);
  });
});

describe('tasks', () => {
  it('latestTaskByCat keeps the first task per cat in list order and skips tasks without a cat', () => {
    const list = [task('t3', 'a', 'running'), task('t0', null, 'running'), task('t2', 'b', 'success'), task('t1', 'a', 'failed')];
    const latest = latestTaskByCat(list);
    expect([...latest].map(([catId, t]) => [catId, t.id])).toEqual([['a', 't3'], ['b', 't2']]);
    expect(anyLatestTaskRunning(latest)).toBe(true);
  });

  it.each([
    ['a pending task', [task('1', 'a', 'pending')], 2500, true],
    ['only an older task of a finished cat runs: poll, no 8 s refresh', [task('2', 'a', 'success'), task('1', 'a', 'running')], 2500, false],
    ['all finished', [task('2', 'a', 'success'), task('1', 'b', 'failed')], false, false],
    ['an unknown status', [task('1', 'a', 'queued')], false, false],
    ['a running task without a cat: poll only', [task('1', null, 'running')], 2500, false],
  ])('%s', (_name, list, poll, refresh) => {
    expect(taskPollInterval({ data: list })).toBe(poll);
    expect(anyLatestTaskRunning(latestTaskByCat(list))).toBe(refresh);
  });

  it.each([
    ['running → success finishes', { t: 'running' }, [task('t', 'a', 'success')], true],
    ['pending → failed finishes', { t: 'pending' }, [task('t', 'a', 'failed')], true],
    ['first seen finished: nothing', {}, [task('t', 'a', 'success')], false],
    ['success again: nothing', { t: 'success' }, [task('t', 'a', 'success')], false],
    ['running → unknown: nothing', { t: 'running' }, [task('t', 'a', 'weird')], false],
    ['still running', { t: 'running' }, [task('t', 'a', 'running')], false],
  ])('%s', (_name, before, list, finished) => {
    const seen = new Map(Object.entries(before));
    expect(noteTaskStatuses(list, seen)).toBe(finished);
    expect(seen.get('t')).toBe(list[0].status);
    expect(noteTaskStatuses(list, seen)).toBe(false);
  });

  it('an empty status is not recorded', () => {
    const seen = new Map([['t', 'running']]);
    noteTaskStatuses([task('t', 'a', '')], seen);
    expect(seen.get('t')).toBe('running');
  });

  it('an ordered task goes to the head without its older copy; a new cat also drops its cat’s tasks', () => {
    const cached = { data: [task('t2', 'a', 'running'), task('t1', 'b', 'success'), task('t0', 'a', 'failed')], count: 3 };
    const head = task('t2', 'a', 'pending');
    expect(withTaskAtHead(cached, head)).toEqual({ data: [head, cached.data[1], cached.data[2]], count: 3 });
    expect(withTaskAtHead(cached, task('t9', 'a', 'pending'), { dropSameCat: true })).toMatchObject({
      data: [{ id: 't9' }, { id: 't1' }],
      count: 2,
    });
    expect(withTaskAtHead(undefined, head)).toEqual({ data: [head], count: 1 });
  });
});

describe('credits', () => {
  it.each([
    ['missing summary', undefined, 100, null],
    ['gif_cost', { credits: 50, gif_cost: 120, generate_cost: 80 }, 120, 50],
    ['generate_cost when gif_cost is missing', { credits: 0, generate_cost: 80 }, 80, 0],
    ['gif_cost 0 is a cost', { credits: 1, gif_cost: 0 }, 0, 1],
    ['negative or text costs fall back', { credits: '5', gif_cost: -1, generate_cost: '80' }, 100, null],
    ['NaN credits: unknown balance', { credits: Number.NaN, gif_cost: Infinity, generate_cost: 90 }, 90, null],
  ])('%s: cost %s, balance %s', (_name, summary, cost, balance) => {
    const s = summary as never;
    expect(gifCost(s)).toBe(cost);
    expect(knownBalance(s)).toBe(balance);
  });

  it.each([
    [{ credits: 50 }, 100, true],
    [{ credits: 100 }, 100, false],
    [{ credits: 'lots' }, 100, false],
    [undefined, 100, false],
  ])('balance %o against %s refuses: %s', (summary, price, short) => {
    expect(creditsShort(summary as never, price)).toBe(short);
  });
});

describe('the desktop cat', () => {
  const stored = {
    desktopCatId: 'a',
    desktopCatGifUrl: 'walk-1',
    desktopCatSleepGifUrl: '',
    desktopCatCuteGifUrl: 'cute-1',
  };
  it.each([
    ['the cat is not loaded', [cat('b', { gif_url: 'w' })], null],
    ['nothing differs', [cat('a', { gif_url: 'walk-1', gif_cute_url: 'cute-1' })], null],
    ['no walk on the server: the stored one stays', [cat('a', { gif_cute_url: 'cute-1' })], null],
    ['a new cute GIF', [cat('a', { gif_url: 'walk-1', gif_cute_url: 'cute-2' })], { desktopCatSleepGifUrl: '', desktopCatCuteGifUrl: 'cute-2', desktopCatGifUrl: 'walk-1' }],
    ['a new sleep GIF, no walk', [cat('a', { gif_sleep_url: 's', gif_cute_url: 'cute-1' })], { desktopCatSleepGifUrl: 's', desktopCatCuteGifUrl: 'cute-1' }],
    ['the cute GIF gone from the server is cleared', [cat('a', { gif_url: 'walk-1' })], { desktopCatSleepGifUrl: '', desktopCatCuteGifUrl: '', desktopCatGifUrl: 'walk-1' }],
    ['a new walk GIF', [cat('a', { gif_url: 'walk-2', gif_cute_url: 'cute-1' })], { desktopCatSleepGifUrl: '', desktopCatCuteGifUrl: 'cute-1', desktopCatGifUrl: 'walk-2' }],
  ])('%s', (_name, own, patch) => {
    expect(desktopSyncPatch(own, stored)).toEqual(patch);
  });

  it('a missing stored sleep or cute GIF counts as empty', () => {
    const partial = { ...stored, desktopCatCuteGifUrl: undefined as unknown as string };
    expect(desktopSyncPatch([cat('a', { gif_url: 'walk-1' })], partial)).toBeNull();
  });

  it.each([
    ['an own cat with its walk GIF', cat('o', { gif_url: 'w', gif_sleep_url: 's' }), { desktopCatId: 'o', desktopCatGifUrl: 'w', desktopCatSleepGifUrl: 's', desktopCatCuteGifUrl: '' }],
    ['a public cat without one: the default entry’s', cat('d1', { is_public: true }), { desktopCatGifUrl: 'dw' }],
    ['a public cat unknown to the defaults: the built-in walk', cat('zz', { is_public: true }), { desktopCatGifUrl: defaultCatGifUrl }],
  ])('choosing %s', (_name, chosen, patch) => {
    expect(desktopPatchFor(chosen, [cat('d1', { is_public: true, gif_url: 'dw' })])).toMatchObject(patch);
  });

  it('an own cat without a walk GIF fails with "missing walk gif"', () => {
    expect(() => desktopPatchFor(cat('o'), [])).toThrow('missing walk gif');
  });

  it('cats waiting for the desktop go once their walk GIF exists', () => {
    const waiting = new Set(['a', 'b']);
    expect(ids(readyForDesktop([cat('a', { gif_url: 'w' }), cat('b'), cat('c', { gif_url: 'w' })], waiting))).toEqual(['a']);
    expect(readyForDesktop([cat('a', { gif_url: 'w' })], new Set())).toEqual([]);
  });
});

describe('answers of the wrong shape', () => {
  it.each([
    ['text', 'oops'],
    ['HTML', '<html>502</html>'],
    ['null', null],
    ['data not a list', { data: { id: 'x' }, count: 1 }],
    ['a bare list', [{ id: 'x' }]],
  ])('a list answer of %s is a failed request', (_name, answer) => {
    expect(() => readCatPage(answer)).toThrow('malformed');
    expect(() => readTaskList(answer)).toThrow('malformed');
  });

  it('cats without a text id are dropped; wrong-typed names, pictures and count count as missing', () => {
    const p = readCatPage({
      data: [{ id: 7 }, null, 'x', { id: '' }, { id: 'ok', name: 42, gif_url: {}, image_url: 'i', is_public: 'yes' }],
      count: '9',
    });
    expect(p).toEqual({ data: [expect.objectContaining({ id: 'ok', name: '', gif_url: null, image_url: 'i', is_public: false })] });
    // Without a number count only an empty page ends the list.
    expect(nextCatPage([p])).toBe(1);
  });

  it('tasks without a text id are skipped; an unknown status stays unknown; a non-finite progress is 0', () => {
    const list = readTaskList({
      data: [{ id: 1, status: 'running' }, { id: 't', cat_id: 5, status: 'weird', progress: Number.NaN }, { id: 'u', status: 3, progress: '50' }],
    });
    expect(list.data).toEqual([
      expect.objectContaining({ id: 't', cat_id: null, status: 'weird', progress: 0 }),
      expect.objectContaining({ id: 'u', status: '', progress: 0 }),
    ]);
    expect(taskPollInterval(list)).toBe(false);
  });

  it.each([
    ['no task', {}, null],
    ['a task without cat_id', { task: { id: 't', status: 'pending' } }, null],
    ['a task without an id', { task: { cat_id: 'a', status: 'pending' } }, null],
    ['text', 'ok', null],
    ['a full task', { task: { id: 't', cat_id: 'a', status: 'pending', progress: 0 } }, 't'],
  ])('an order answer with %s writes %s', (_name, answer, written) => {
    expect(orderedTask(answer)?.id ?? null).toBe(written);
  });
});
