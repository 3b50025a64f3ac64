// The two card kinds over the cat's kind, pictures, latest task, the desktop cat and the
// mutations in flight: what each shows, and each button's presence, look and state.

import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import type { CatTask } from '@/core/api';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { BackpackCard, type BackpackCardProps } from '../BackpackCard';
import { MarketCard, type MarketCardProps } from '../../market/MarketCard';
import { clampProgress, taskLine } from '../cardModel';
import { catRecord, taskRecord } from '../../tests/records';

afterEach(cleanup);

const none = () => undefined;
const cat = catRecord;
const still = { image_url: '/s.png' };
const walk = { image_url: '/s.png', gif_url: '/w.gif' };
const cute = { ...walk, image_cute_url: '/c.png', gif_cute_url: '/c.gif' };
const task = (status: CatTask['status'], over: Partial<CatTask> = {}): CatTask => taskRecord({ status, progress: 50, ...over });

interface Seen {
  box?: string | null;
  taskText?: string | null;
  failedRed?: boolean;
  bar?: string | null;
  tags: string[];
  badge?: string | null;
  rename?: boolean;
  desktop?: { text: string; primary: boolean; disabled: boolean; loading: boolean } | null;
  unlock?: { disabled: boolean; loading: boolean } | null;
}

function button(name: string) {
  const found = screen.queryByRole('button', { name });
  if (!found) return null;
  return {
    text: name,
    primary: /btn-primary/.test(found.className),
    disabled: (found as HTMLButtonElement).disabled,
    loading: found.getAttribute('aria-busy') === 'true',
  };
}

function seen(container: HTMLElement): Seen {
  const text = container.querySelector('[data-testid="cat-task"] > div');
  const desktop = button('桌面中') ?? button('桌面显示');
  const unlock = button('解锁撒娇');
  return {
    box: container.querySelector('[data-testid="cat-no-picture"]')?.textContent ?? null,
    taskText: text?.textContent ?? null,
    failedRed: text ? /taskFailed/.test(text.className) : false,
    bar: (container.querySelector('[data-testid="cat-task-bar"]') as HTMLElement | null)?.style.width ?? null,
    tags: [...container.querySelectorAll('[data-testid="cat-tags"] > *')].map((el) => el.textContent ?? ''),
    badge: container.querySelector('[data-testid="cat-picture-count"]')?.textContent ?? null,
    rename: button('改名') !== null,
    desktop,
    unlock: unlock && { disabled: unlock.disabled, loading: unlock.loading },
  };
}

const plain = { primary: false, disabled: false, loading: false };
const off = { primary: false, disabled: true, loading: false };

describe('backpack card', () => {
  const cases: { name: string; props: Partial<BackpackCardProps>; want: Partial<Seen> }[] = [
    {
      name: 'a public cat with still and walk: badge 2, public tag, only the desktop button',
      props: { cat: cat({ is_public: true, ...walk }), task: task('running') },
      want: { box: null, taskText: null, tags: ['公共'], badge: '2', rename: false, desktop: { text: '桌面显示', ...plain }, unlock: null },
    },
    {
      name: 'the public desktop cat: primary, disabled, never loading',
      props: { cat: cat({ is_public: true, ...walk }), onDesktop: true, setDesktopPending: true },
      want: { tags: ['公共', '桌面中'], desktop: { text: '桌面中', primary: true, disabled: true, loading: false } },
    },
    {
      name: 'an own cat running without pictures: generating box, text, bar, disabled desktop',
      props: { cat: cat(), task: task('running') },
      want: { box: '生成中…', taskText: '生成中…', failedRed: false, bar: '50%', badge: null, rename: true, desktop: { text: '桌面显示', ...off }, unlock: null },
    },
    {
      name: 'a pending task with its message',
      props: { cat: cat(), task: task('pending', { message: 'queued', progress: 0 }) },
      want: { box: '生成中…', taskText: 'queued', bar: '0%' },
    },
    {
      name: 'a failed task without texts and no picture: no image, red default text, no bar, no desktop',
      props: { cat: cat(), task: task('failed') },
      want: { box: '暂无形象', taskText: '生成失败', failedRed: true, bar: null, desktop: null },
    },
    {
      name: 'a failed task reads its error before its message',
      props: { cat: cat(still), task: task('failed', { error: 'boom', message: 'later' }) },
      want: { box: null, taskText: 'boom', failedRed: true, bar: null, desktop: { text: '桌面显示', ...plain } },
    },
    {
      name: 'a failed task with a message only',
      props: { cat: cat(), task: task('failed', { message: 'no luck' }) },
      want: { taskText: 'no luck' },
    },
    {
      name: 'a success with a still: no task lines; no walk, so no cute button',
      props: { cat: cat(still), task: task('success', { progress: 100 }) },
      want: { box: null, taskText: null, bar: null, badge: null, desktop: { text: '桌面显示', ...plain }, unlock: null },
    },
    {
      name: 'a success without a still keeps the generating text and the bar',
      props: { cat: cat(), task: task('success', { progress: 100 }) },
      want: { box: '暂无形象', taskText: '生成中…', bar: '100%', desktop: null },
    },
    {
      name: 'an order running with the unlock dialog here: unlock and desktop off, unlock loading',
      props: { cat: cat(walk), animatePending: true, unlockDialogHere: true },
      want: { desktop: { text: '桌面显示', ...off }, unlock: { disabled: true, loading: true } },
    },
    {
      name: 'an order running with the desktop dialog here: desktop loading',
      props: { cat: cat(still), animatePending: true, desktopDialogHere: true },
      want: { desktop: { text: '桌面显示', primary: false, disabled: true, loading: true } },
    },
    {
      name: 'a desktop change running: every desktop button loading',
      props: { cat: cat(walk), setDesktopPending: true },
      want: { desktop: { text: '桌面显示', primary: false, disabled: true, loading: true }, unlock: { disabled: false, loading: false } },
    },
    {
      name: 'a running task blocks the unlock button',
      props: { cat: cat(walk), task: task('running') },
      want: { unlock: { disabled: true, loading: false }, desktop: { text: '桌面显示', ...off } },
    },
    {
      name: 'walk and cute: four pictures, the unlocked tag instead of the button',
      props: { cat: cat(cute), onDesktop: true },
      want: { badge: '4', tags: ['桌面中', '已解锁撒娇'], unlock: null, desktop: { text: '桌面中', primary: true, disabled: true, loading: false } },
    },
  ];
  it.each(cases)('$name', ({ props, want }) => {
    const all: BackpackCardProps = {
      cat: cat(),
      onDesktop: false,
      setDesktopPending: false,
      animatePending: false,
      desktopDialogHere: false,
      unlockDialogHere: false,
      onOpenGallery: none,
      onRename: none,
      onDesktopClick: none,
      onUnlock: none,
      ...props,
    };
    const { container } = render(<BackpackCard {...all} />);
    expect(seen(container)).toMatchObject(want);
  });

  /** A card in English with nothing pending and no dialog of its own. */
  const renderIdleCard = (shown: ReturnType<typeof cat>, latest: ReturnType<typeof task>) =>
    render(
      <LanguageProvider language="en">
        <BackpackCard
          cat={shown}
          task={latest}
          onDesktop={false}
          setDesktopPending={false}
          animatePending={false}
          desktopDialogHere={false}
          unlockDialogHere={false}
          onOpenGallery={none}
          onRename={none}
          onDesktopClick={none}
          onUnlock={none}
        />
      </LanguageProvider>,
    ).container;

  it('names and task texts are plain text; a missing name reads unnamed', () => {
    const container = renderIdleCard(cat({ name: '' }), task('failed', { error: '<b>bad</b>' }));
    expect(container.querySelector('b')).toBeNull();
    expect(within(container).getByText('<b>bad</b>')).toBeTruthy();
    expect(within(container).getByText('Unnamed')).toBeTruthy();
  });

  // Laid out whole, millions of characters hold the window for seconds.
  it.each([
    ['a failed task', task('failed', { error: 'e'.repeat(5_000_000) })],
    ['a running task', task('running', { message: 'm'.repeat(5_000_000) })],
  ])('a name and the text of %s of 5,000,000 characters show their first 199 and "…"', (_name, latest) => {
    const container = renderIdleCard(cat({ name: 'n'.repeat(5_000_000) }), latest);
    const letter = latest.status === 'failed' ? 'e' : 'm';
    expect(seen(container).taskText).toBe(`${letter.repeat(199)}…`);
    expect(within(container).getByText(`${'n'.repeat(199)}…`)).toBeTruthy();
  });
});

describe('task progress and text', () => {
  it.each([
    [50, 50],
    [150, 100],
    [-5, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    [undefined, 0],
    ['70', 0],
  ])('progress %s is %s', (given, want) => {
    expect(clampProgress(given)).toBe(want);
  });

  it('a public cat never shows a task', () => {
    expect(taskLine(cat({ is_public: true }), task('running'), 'en')).toBeNull();
  });
});

describe('market card', () => {
  const cases: { name: string; props: Partial<MarketCardProps>; want: Partial<Seen> & { buy?: ReturnType<typeof button> } }[] = [
    {
      name: 'a public cat: desktop button, not guarded while a change runs',
      props: { cat: cat({ is_public: true, ...walk }) },
      want: { tags: ['公共'], badge: '2', desktop: { text: '桌面显示', ...plain }, buy: null },
    },
    {
      name: 'the public desktop cat: primary and disabled',
      props: { cat: cat({ is_public: true, ...still }), onDesktop: true },
      want: { badge: null, desktop: { text: '桌面中', primary: true, disabled: true, loading: false } },
    },
    {
      name: 'a cat in the backpack: owned tag, no button',
      props: { cat: cat({ in_backpack: true, ...still }) },
      want: { tags: ['已拥有'], desktop: null, buy: null },
    },
    {
      name: 'a cat to buy without pictures: no image (never generating), primary buy',
      props: { cat: cat() },
      want: { box: '暂无形象', buy: { text: '购买', primary: true, disabled: false, loading: false } },
    },
    {
      name: 'a guest cannot buy',
      props: { cat: cat(still), loggedIn: false },
      want: { buy: { text: '购买', primary: true, disabled: true, loading: false } },
    },
    {
      name: 'a purchase of another cat: disabled, not loading',
      props: { cat: cat(still), purchasePending: true },
      want: { buy: { text: '购买', primary: true, disabled: true, loading: false } },
    },
    {
      name: 'the purchase of this cat: loading',
      props: { cat: cat(still), purchasePending: true, purchaseHere: true },
      want: { buy: { text: '购买', primary: true, disabled: true, loading: true } },
    },
  ];
  it.each(cases)('$name', ({ props, want }) => {
    const all: MarketCardProps = {
      cat: cat(),
      loggedIn: true,
      onDesktop: false,
      purchasePending: false,
      purchaseHere: false,
      onOpenGallery: none,
      onDesktopClick: none,
      onBuy: none,
      ...props,
    };
    const { container } = render(<MarketCard {...all} />);
    expect({ ...seen(container), buy: button('购买') }).toMatchObject(want);
    expect(container.querySelector('[data-testid="cat-task"]')).toBeNull();
  });
});
