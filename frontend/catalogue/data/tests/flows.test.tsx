// The catalogue hook end to end: the fake back end, the shell stand-in, fake timers and the
// request log.

import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from '@testing-library/react';
import type { Cat } from '@/core/api';
import { pageLocation } from '@/core/queryClient';
import { FIXTURES, type FakeBackend } from '@/test-server/server';
import { lastSeq, mountCatalogue, operations, startBackend, tick, until, useFakeClock, type MountedCatalogue } from './harness';

const { users, cats, builtInCats } = FIXTURES;
const LIST_OPS = ['listDefaultCats', 'listMyCats', 'listMarketCats', 'listMyTasks', 'getMyCredits'] as const;

vi.setConfig({ testTimeout: 180000, hookTimeout: 60000 });

let backend: FakeBackend;
let page: MountedCatalogue | undefined;
let assign: ReturnType<typeof vi.spyOn>;

beforeAll(async () => {
  backend = await startBackend();
}, 60000);
afterAll(() => backend.close());
beforeEach(() => {
  backend.reset('test');
  localStorage.clear();
  assign = vi.spyOn(pageLocation, 'assign').mockImplementation(() => {});
  useFakeClock();
});
afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const logIn = (who: keyof typeof users) => localStorage.setItem('access_token', backend.login(users[who].email));
const ids = (list: readonly Cat[]) => list.map((cat) => cat.id);
const own = (id: string) => page!.catalogue.backpack.loaded.find((cat) => cat.id === id)!;
const count = (op: string, since = 0) => backend.requests({ since, operation: op }).length;
const toastTexts = () => page!.toasts.map((t) => `${t.type}:${t.message}`);
const runningTask = (catId: string, who: keyof typeof users = 'alice') =>
  backend.seed({ tasks: [{ email: users[who].email, cat_id: catId, kind: 'walk', status: 'running', progress: 50 }] }).tasks[0];

/** A failing query's four tries, each retry after its wait. */
async function throughRetries(op: string, since: number) {
  for (let i = 1; i <= 4; i += 1) {
    await until(() => expect(count(op, since)).toBe(i));
    await tick(4000);
  }
}

describe('a guest', () => {
  it.each(['backpack', 'market'])('in the %s sees the default cats only and sends no token', async (section) => {
    page = await mountCatalogue({ section });
    await until(() => expect(ids(page!.catalogue[section as 'backpack' | 'market'].cats)).toEqual([builtInCats.mochi, builtInCats.tofu]));
    expect(page.catalogue[section as 'backpack'].loading).toBe(false);
    expect(operations(backend, 0, LIST_OPS)).toEqual(['listDefaultCats']);
    expect(backend.requests().filter((r) => r.headers.authorization)).toEqual([]);
  });

  it('puts a public cat on the desktop without a server call', async () => {
    page = await mountCatalogue();
    await until(() => expect(page!.catalogue.defaultCats).toHaveLength(2));
    const since = lastSeq(backend);
    const tofu = page.catalogue.defaultCats[1];
    await act(async () => page!.catalogue.setDesktopCatMutation.mutate(tofu));
    await until(() => expect(toastTexts()).toContain('success:已设为桌面形象'));
    expect(page.stored()).toMatchObject({ desktopCatId: tofu.id, desktopCatGifUrl: tofu.gif_url });
    expect(operations(backend, since)).toEqual([]);
  });
});

describe('lists', () => {
  it('searches: trimmed name sent, capitals find default cats, spaces send none; lists survive section switches', async () => {
    logIn('alice');
    page = await mountCatalogue();
    await until(() => expect(page!.catalogue.backpack.loaded.length).toBeGreaterThan(0));
    act(() => page!.catalogue.backpack.setSearch('  MOCH '));
    await until(() => expect(backend.requests({ operation: 'listMyCats' }).at(-1)!.query).toMatchObject({ name: ['MOCH'], skip: ['0'], limit: ['8'] }));
    await until(() => expect(page!.catalogue.backpack.loading).toBe(false));
    expect(ids(page.catalogue.backpack.cats)).toEqual([builtInCats.mochi]);
    const since = lastSeq(backend);
    act(() => page!.catalogue.backpack.setSearch('   '));
    await until(() => expect(count('listMyCats', since)).toBe(1));
    expect(page.catalogue.backpack.cats.length).toBeGreaterThan(2);
    expect(backend.requests({ operation: 'listMyCats' }).at(-1)!.query.name).toBeUndefined();
    act(() => page!.catalogue.backpack.setSearch('Bis'));
    await until(() => expect(ids(page!.catalogue.backpack.loaded)).toEqual([cats.biscuit]));
    await page.setSection('profile');
    await page.setSection('backpack');
    expect(page.catalogue.backpack.search).toBe('Bis');
    expect(ids(page.catalogue.backpack.loaded)).toEqual([cats.biscuit]);
  });

  it('pages by scrolling, one next page at a time; a failed next page keeps the cats; a failed list is no skeleton', async () => {
    logIn('alice');
    backend.seed({ cats: Array.from({ length: 10 }, (_, i) => ({ name: `Extra ${i}`, owner: users.alice.email })) });
    page = await mountCatalogue();
    await until(() => expect(page!.catalogue.backpack.loaded).toHaveLength(8));
    expect(page.catalogue.backpack.hasNextPage).toBe(true);
    backend.inject({ operation: 'listMyCats', status: 500, detail: 'boom', times: 4 });
    const since = lastSeq(backend);
    let first!: Promise<unknown>;
    act(() => {
      first = page!.catalogue.backpack.loadMore();
      void page!.catalogue.backpack.loadMore();
    });
    await until(() => expect(page!.catalogue.backpack.loadingMore).toBe(true));
    await throughRetries('listMyCats', since);
    await act(() => first);
    expect(page.catalogue.backpack.loadingMore).toBe(false);
    expect(page.catalogue.backpack.loaded).toHaveLength(8);
    expect(count('listMyCats', since)).toBe(4);
    expect(page.catalogue.backpack.cats).toHaveLength(10);
    await act(() => page!.catalogue.backpack.loadMore());
    await until(() => expect(page!.catalogue.backpack.loaded).toHaveLength(14));
    expect(backend.requests({ operation: 'listMyCats' }).at(-1)!.query.skip).toEqual(['8']);
    expect(page.catalogue.backpack.hasNextPage).toBe(false);

    backend.inject({ operation: 'listMarketCats', status: 200, body: '<html>bad gateway</html>', contentType: 'text/html', times: 4 });
    const marketSince = lastSeq(backend);
    await page.setSection('market');
    await throughRetries('listMarketCats', marketSince);
    await until(() => expect(page!.catalogue.market.loading).toBe(false));
    expect(ids(page.catalogue.market.cats)).toEqual([builtInCats.mochi, builtInCats.tofu]);
  });
});

describe('an order', () => {
  it('a walk ordered for the desktop: task first, refreshes in turn, put on the desktop once ready', async () => {
    logIn('alice');
    page = await mountCatalogue();
    await until(() => expect(own(cats.pudding)).toBeTruthy());
    await until(() => expect(page!.catalogue.tasks).toEqual([]));
    let since = lastSeq(backend);
    await act(async () => page!.catalogue.animateCatMutation.mutate({ cat: own(cats.pudding), action: 'walk', putOnDesktop: true }));
    await until(() => expect(page!.catalogue.animateCatMutation.isSuccess).toBe(true));
    expect(backend.requests({ since, operation: 'animateCat' })[0].body).toEqual({ action: 'walk' });
    expect(operations(backend, since).filter((op) => op !== 'animateCat')).toEqual(['listMyTasks', 'getMyCredits', 'listMyLedger', 'readUserMe']);
    expect(toastTexts()).toContain('success:动图生成中');
    expect(page.catalogue.tasks[0]).toMatchObject({ cat_id: cats.pudding, status: 'pending' });
    expect(page.catalogue.anyTaskRunning).toBe(true);

    backend.advanceTasks({ cat_id: cats.pudding, toEnd: true });
    since = lastSeq(backend);
    await tick(2500);
    await until(() => expect(page!.stored()?.desktopCatId).toBe(cats.pudding));
    await until(() => expect(count('setMainCat', since)).toBe(1));
    await until(() => expect(toastTexts()).toContain('success:已设为桌面形象'));
    expect(backend.requests({ since, operation: 'setMainCat' })[0].path).toContain(cats.pudding);
    expect(page.stored()!.desktopCatGifUrl).toBe(own(cats.pudding).gif_url);
    expect(page.stored()!.desktopCatGifUrl).toContain('/walk.gif');
    expect(page.heardAtMain.at(-1)).toMatchObject({ desktopCatId: cats.pudding, desktopCatGifUrl: own(cats.pudding).gif_url });
    // The finished task's refreshes went out together.
    expect(operations(backend, since, ['listMyCats', 'getMyCredits', 'listMyLedger', 'readUserMe']).slice(0, 4).sort()).toEqual(
      ['getMyCredits', 'listMyCats', 'listMyLedger', 'readUserMe'],
    );
    // Nothing runs any more: the poll stops.
    since = lastSeq(backend);
    await tick(10000);
    await until(() => true);
    expect(count('listMyTasks', since)).toBe(0);
  });

  it('a 402 shows "积分不足，请先充值或单次购买", opens the shop and leaves nothing to put on the desktop', async () => {
    logIn('carol');
    page = await mountCatalogue();
    await until(() => expect(own(cats.pepper)).toBeTruthy());
    const since = lastSeq(backend);
    await act(async () => page!.catalogue.animateCatMutation.mutate({ cat: own(cats.pepper), action: 'cute', putOnDesktop: true }));
    await until(() => expect(page!.catalogue.shopOpen).toBe(true));
    expect(backend.requests({ since, operation: 'animateCat' })[0].body).toEqual({ action: 'cute', cute_style: 'cute' });
    expect(toastTexts()).toEqual(['error:积分不足，请先充值或单次购买']);
    expect(operations(backend, since)).toEqual(['animateCat']);
    expect(localStorage.getItem('access_token')).not.toBeNull();
  });

  it('a task finished before the first list answer is still announced', async () => {
    logIn('alice');
    page = await mountCatalogue();
    await until(() => expect(own(cats.pudding)).toBeTruthy());
    await until(() => expect(page!.catalogue.tasks).toEqual([]));
    backend.inject({ operation: 'listMyTasks', hold: true });
    await act(async () => page!.catalogue.animateCatMutation.mutate({ cat: own(cats.pudding), action: 'walk' }));
    await until(() => expect(backend.heldRequests()).toHaveLength(1));
    backend.advanceTasks({ cat_id: cats.pudding, toEnd: true });
    const since = lastSeq(backend);
    backend.releaseHeld();
    await until(() => expect(page!.catalogue.tasks[0]?.status).toBe('success'));
    await until(() => expect(count('listMyCats', since)).toBe(1));
    await until(() => expect(own(cats.pudding).gif_url).toBeTruthy());
  });
});

describe('polling', () => {
  it('2.5 s while a task runs, the 8 s refresh in the backpack only, nothing outside the catalogue', async () => {
    logIn('alice');
    runningTask(cats.biscuit);
    page = await mountCatalogue();
    await until(() => expect(page!.catalogue.anyTaskRunning).toBe(true));
    await until(() => expect(page!.catalogue.backpack.loaded.length).toBeGreaterThan(0));
    let since = lastSeq(backend);
    for (let i = 0; i < 4; i += 1) {
      await tick(2500);
      await until(() => expect(count('listMyTasks', since)).toBe(i + 1));
    }
    // 10 s: the 8 s refresh once.
    await until(() => expect(count('listMyCats', since)).toBe(1));

    await page.setSection('market');
    await until(() => expect(page!.catalogue.market.loaded.length).toBeGreaterThan(0));
    since = lastSeq(backend);
    for (let i = 0; i < 4; i += 1) {
      await tick(2500);
      await until(() => expect(count('listMyTasks', since)).toBe(i + 1));
    }
    expect(count('listMyCats', since)).toBe(0);

    await page.setSection('profile');
    since = lastSeq(backend);
    await tick(20000);
    await until(() => true);
    expect(operations(backend, since, LIST_OPS)).toEqual([]);
  });

  it('a hidden window keeps polling, sees the task finish and stops the 8 s refresh', async () => {
    logIn('alice');
    runningTask(cats.biscuit);
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    try {
      window.dispatchEvent(new Event('visibilitychange'));
      page = await mountCatalogue();
      await until(() => expect(page!.catalogue.anyTaskRunning).toBe(true));
      let since = lastSeq(backend);
      await tick(2500);
      await until(() => expect(count('listMyTasks', since)).toBe(1));
      backend.advanceTasks({ cat_id: cats.biscuit, toEnd: true });
      await tick(2500);
      await until(() => expect(page!.catalogue.anyTaskRunning).toBe(false));
      // The finished task's refreshes.
      await until(() => expect(operations(backend, since, ['listMyCats', 'getMyCredits']).sort()).toEqual(['getMyCredits', 'listMyCats']));
      since = lastSeq(backend);
      await tick(20000);
      await until(() => true);
      expect(operations(backend, since, LIST_OPS)).toEqual([]);
    } finally {
      delete (document as unknown as { visibilityState?: string }).visibilityState;
      window.dispatchEvent(new Event('visibilitychange'));
    }
  });
});

describe('the desktop cat', () => {
  it('a cute animation stored by "main" survives an older list; the server’s new cute GIF comes over by itself', async () => {
    logIn('alice');
    page = await mountCatalogue({ settings: { desktopCatId: cats.biscuit, desktopCatGifUrl: 'http://x/old-walk.gif' } });
    await until(() => expect(own(cats.biscuit)).toBeTruthy());
    // The sync took the server's walk GIF for the desktop cat.
    await until(() => expect(page!.stored()?.desktopCatGifUrl).toBe(own(cats.biscuit).gif_url));
    await act(async () => {
      await page!.main.updatePetSettings({ desktopCatCuteGifUrl: 'http://x/cute-from-main.gif' });
    });
    await until(() => expect(page!.catalogue.backpack.loaded).toBeTruthy());
    await tick(100);
    await until(() => true);
    expect(page.stored()!.desktopCatCuteGifUrl).toBe('http://x/cute-from-main.gif');

    await act(async () => page!.catalogue.animateCatMutation.mutate({ cat: own(cats.biscuit), action: 'cute', cuteStyle: 'shy' }));
    await until(() => expect(page!.catalogue.animateCatMutation.isSuccess).toBe(true));
    backend.advanceTasks({ cat_id: cats.biscuit, toEnd: true });
    await tick(2500);
    await until(() => expect(own(cats.biscuit).gif_cute_url).toBeTruthy());
    await until(() => expect(page!.stored()!.desktopCatCuteGifUrl).toBe(own(cats.biscuit).gif_cute_url));
    expect(page.heardAtMain.at(-1)!.desktopCatCuteGifUrl).toBe(own(cats.biscuit).gif_cute_url);
  });

  it('a picture of the desktop cat stored by "main" has the lists read again, once; other changes do not', async () => {
    logIn('alice');
    page = await mountCatalogue({ settings: { desktopCatId: cats.biscuit } });
    await until(() => expect(own(cats.biscuit)).toBeTruthy());
    await until(() => expect(page!.stored()?.desktopCatGifUrl).toBe(own(cats.biscuit).gif_url));
    await tick(100);
    const since = lastSeq(backend);
    // The cat window's unlock arrived: the server has the animation, this list does not yet.
    const biscuit = backend.world.cats.get(cats.biscuit)!;
    biscuit.cute = true;
    await act(async () => {
      await page!.main.updatePetSettings({ desktopCatCuteGifUrl: backend.world.pictureUrl(biscuit, 'cute') });
    });
    await until(() => expect(own(cats.biscuit).gif_cute_url).toBeTruthy());
    expect(count('listMyCats', since)).toBe(1);
    await act(async () => {
      await page!.main.updatePetSettings({ opacity: 60 });
    });
    await tick(100);
    expect(count('listMyCats', since)).toBe(1);
  });

  it.each([
    ['an own cat without a walk GIF fails before any change', 'pudding', undefined, ['error:出错了，请稍后重试'], false],
    ['setMainCat failing after the desktop changed: its toast only', 'cocoa', 500, ['error:boom'], true],
  ])('%s', async (_name, which, failStatus, texts, changed) => {
    logIn('alice');
    page = await mountCatalogue();
    const id = cats[which as 'pudding' | 'cocoa'];
    await until(() => expect(own(id)).toBeTruthy());
    if (failStatus) backend.inject({ operation: 'setMainCat', status: failStatus, detail: 'boom' });
    await act(async () => page!.catalogue.setDesktopCatMutation.mutate(own(id)));
    await until(() => expect(page!.catalogue.setDesktopCatMutation.isError).toBe(true));
    expect(toastTexts()).toEqual(texts);
    expect(page.stored()?.desktopCatId === id).toBe(changed);
  });
});

describe('rename, purchase and the session', () => {
  it('renaming an own cat: toast, the dialog closes, the list is refreshed', async () => {
    logIn('alice');
    page = await mountCatalogue();
    await until(() => expect(own(cats.pudding)).toBeTruthy());
    const since = lastSeq(backend);
    await act(async () => page!.catalogue.renameCatMutation.mutate({ catId: cats.pudding, name: ' Pud ' }));
    await until(() => expect(own(cats.pudding).name).toBe('Pud'));
    expect(backend.requests({ since, operation: 'updateCat' })[0].body).toEqual({ name: 'Pud' });
    expect(page.closed).toEqual([`rename:${cats.pudding}`]);
    expect(toastTexts()).toEqual(['success:名字已更新']);
  });

  it('buying a market cat: toast, the confirmation closes, backpack then market refreshed', async () => {
    logIn('alice');
    page = await mountCatalogue({ section: 'market' });
    await until(() => expect(page!.catalogue.market.loaded.some((c) => c.id === cats.sesame)).toBe(true));
    const since = lastSeq(backend);
    await act(async () => page!.catalogue.purchaseCatMutation.mutate(cats.sesame));
    await until(() => expect(page!.catalogue.purchaseCatMutation.isSuccess).toBe(true));
    expect(page.closed).toEqual([`purchase:${cats.sesame}`]);
    expect(toastTexts()).toEqual(['success:已加入背包']);
    // The backpack is not shown: its refresh only marks it stale; the market fetches.
    expect(operations(backend, since, LIST_OPS)).toEqual(['listMarketCats']);
    expect(page.catalogue.market.loaded.find((c) => c.id === cats.sesame)!.in_backpack).toBe(true);
  });

  it.each([
    ['a bought market cat: 403 NOT_YOUR_CAT shows its text and keeps the session', false, 'error:这不是你的猫', false],
    ['a refused token ends the session', true, 'error:', true],
  ])('renaming %s', async (_name, revoke, text, ends) => {
    logIn('alice');
    page = await mountCatalogue();
    await until(() => expect(own(cats.maple)).toBeTruthy());
    if (revoke) backend.revoke({ email: users.alice.email });
    await act(async () => page!.catalogue.renameCatMutation.mutate({ catId: cats.maple, name: 'Mine' }));
    await until(() => expect(page!.catalogue.renameCatMutation.isError).toBe(true));
    expect(toastTexts()[0]).toContain(text);
    expect(localStorage.getItem('access_token') === null).toBe(ends);
    expect(assign.mock.calls).toEqual(ends ? [['/login']] : []);
    expect(page.closed).toEqual([]);
  });
});
