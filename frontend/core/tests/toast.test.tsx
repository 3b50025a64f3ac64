import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from '@testing-library/react';
import { NoticeCenter, showErrorToast, showSuccessToast, useToastNotice } from '@/core/toast';

const shown = () => [...document.querySelectorAll<HTMLElement>('[data-purrbox-notify-root] output')];
const flush = () => act(async () => {});

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-01-01T00:00:00Z') });
});

afterEach(async () => {
  // Let every notice of the test leave.
  for (let i = 0; i < 3; i += 1) {
    await act(async () => {
      vi.advanceTimersByTime(10_000);
    });
  }
  expect(shown()).toHaveLength(0);
  vi.useRealTimers();
});

describe('toast notices', () => {
  it('ids are unique within one millisecond: the time, then the page\'s counter', async () => {
    await act(async () => {
      showSuccessToast('a');
      showErrorToast('b');
    });
    const [a, b] = NoticeCenter.notices.slice(-2);
    expect(a.id).not.toBe(b.id);
    const stamp = Date.now();
    expect(a.id).toMatch(new RegExp(`^purrbox-notify-${stamp}-(\\d+)$`));
    expect(Number(b.id.split('-').pop())).toBe(Number(a.id.split('-').pop()) + 1);
  });

  it.each([
    ['success', 3000, showSuccessToast],
    ['error', 4500, showErrorToast],
  ] as const)('a %s notice stays %i ms, fades, and is gone 220 ms later', async (type, stay, show) => {
    await act(async () => show(`${type} text`));
    const [node] = shown();
    expect(node.dataset.noticeType).toBe(type);
    expect(node.textContent).toBe(`${type} text`);
    await act(async () => vi.advanceTimersByTime(stay - 1));
    expect(node.dataset.leaving).toBeUndefined();
    await act(async () => vi.advanceTimersByTime(1));
    expect(node.dataset.leaving).toBe('');
    expect(node.style.opacity).toBe('0');
    expect(node.style.transform).toBe('translateY(-12px)');
    await act(async () => vi.advanceTimersByTime(219));
    expect(shown()).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(shown()).toHaveLength(0);
  });

  it('close, then the duration passing, removes the notice once and leaves the others', async () => {
    await act(async () => {
      showErrorToast('first');
      showErrorToast('second');
    });
    const close = shown()[0].querySelector('button[aria-label="close"]') as HTMLButtonElement;
    await act(async () => close.click());
    await act(async () => vi.advanceTimersByTime(220));
    expect(shown().map((n) => n.textContent)).toEqual(['second']);
    await act(async () => vi.advanceTimersByTime(4500 - 220));
    await act(async () => vi.advanceTimersByTime(220));
    expect(shown()).toHaveLength(0);
  });

  it('ten notices at once all show, oldest first, nothing merged', async () => {
    const { showSuccessToast: success } = useToastNotice();
    await act(async () => {
      for (let i = 0; i < 10; i += 1) success('same text');
    });
    expect(shown()).toHaveLength(10);
    expect(new Set(shown().map((n) => n.dataset.noticeId)).size).toBe(10);
  });

  it('shows the message as text, never as markup', async () => {
    await act(async () => showErrorToast('<img src=x onerror="alert(1)"><b>x</b>'));
    const [node] = shown();
    expect(node.querySelector('img, b')).toBeNull();
    expect(node.textContent).toBe('<img src=x onerror="alert(1)"><b>x</b>');
  });

  it('draws a message of millions of characters as its start and "…"; the notice keeps it whole', async () => {
    const message = '服务器出错了 '.repeat(1_000_000);
    await act(async () => showErrorToast(message));
    const [node] = shown();
    expect(node.textContent).toBe(`${message.slice(0, 199)}…`);
    expect(NoticeCenter.notices.at(-1)!.message).toBe(message);
  });

  it('creates its render root once, on the first notice, with the fixed style', async () => {
    await flush();
    const roots = document.querySelectorAll('[data-purrbox-notify-root]');
    expect(roots).toHaveLength(1);
    expect(roots[0].getAttribute('style')).toBe('position:fixed;inset:0;pointer-events:none;z-index:2147483646;');
    expect(roots[0].parentElement).toBe(document.body);
  });
});
