// The credits shop on its own: what it shows for each summary, language and emphasis, the
// payment sequence, and one payment at a time.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { useQuery } from '@tanstack/react-query';
import { ApiError, CreditsService, UsersService, creditsLedgerQuery, currentUserQuery, type CreditsSummary } from '@/core/api';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { NoticeCenter } from '@/core/toast';
import { renderInApp } from '@/core/tests/renderInApp';
import { CreditsShopDialog } from '../CreditsShopDialog';
import { creditsFigures } from '../creditsFigures';

const packages = [
  { id: 'pack_small', label_zh: '小包', label_en: 'Small pack', credits: 100, price_cny: 6 },
  { id: 'pack_large', label_zh: '大包', label_en: 'Large pack', credits: 1200, price_cny: 60 },
];
const complete: CreditsSummary = { credits: 500, image_cost: 10, gif_cost: 100, buy_once_price_cny: 4.5, packages };

let events: string[];
let mounted: ReturnType<typeof renderInApp> | undefined;

function later<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

function spy<T extends object>(service: T, method: keyof T, impl: (...args: never[]) => unknown) {
  return vi.spyOn(service, method as never).mockImplementation(impl as never) as unknown as ReturnType<typeof vi.fn>;
}

/** The ledger and the user as the page keeps them in use (the sidebar, the ledger section). */
function Observers() {
  useQuery(creditsLedgerQuery('tok'));
  useQuery(currentUserQuery('tok'));
  return null;
}

function open(props: { lang?: string; emphasizeBuyOnce?: boolean } = {}) {
  const onClose = vi.fn(() => events.push('onClose'));
  const onPaid = vi.fn(() => events.push('onPaid'));
  mounted = renderInApp(() => (
    <LanguageProvider language={props.lang ?? 'zh-CN'}>
      <Observers />
      <CreditsShopDialog open token="tok" onClose={onClose} onPaid={onPaid} emphasizeBuyOnce={props.emphasizeBuyOnce} />
    </LanguageProvider>
  ));
  return { onClose, onPaid };
}

beforeEach(() => {
  events = [];
  vi.spyOn(NoticeCenter, 'raise').mockImplementation(((type: string, message: string) => {
    events.push(`${type}:${message}`);
  }) as never);
  spy(CreditsService, 'listMyLedger', async () => {
    events.push('ledger');
    return { data: [], count: 0 };
  });
  spy(UsersService, 'readUserMe', async () => {
    events.push('user');
    return {};
  });
});

afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.restoreAllMocks();
});

const dialogText = () => screen.getByRole('dialog').textContent ?? '';

describe('what the shop shows', () => {
  it.each([
    ['a complete summary, zh-CN', complete, 'zh-CN', '积分余额: 500创建静图消耗: 10生成动图消耗: 100', '¥4.5 → +100 积分', ['小包+100 积分模拟支付 ¥6', '大包+1200 积分模拟支付 ¥60']],
    ['gif_cost missing, generate_cost 80, en', { ...complete, gif_cost: undefined, generate_cost: 80 }, 'en', 'Credits: 500Still image cost: 10GIF cost: 80', '¥4.5 → +80 credits', ['Small pack+100 creditsFake pay ¥6', 'Large pack+1200 creditsFake pay ¥60']],
    ['an empty summary', {}, 'en', 'Credits: …Still image cost: 1GIF cost: 100', '¥3.9 → +100 credits', []],
    ['nulls, texts and packages that are no list', { credits: null, image_cost: '5', gif_cost: null, generate_cost: 'x', buy_once_price_cny: null, packages: { id: 'p' } }, 'zh-CN', '积分余额: …创建静图消耗: 1生成动图消耗: 100', '¥3.9 → +100 积分', []],
  ])('%s', async (_name, summary, lang, balanceCard, buyOnceLine, rows) => {
    spy(CreditsService, 'getMyCredits', async () => summary);
    open({ lang });
    await waitFor(() => expect(dialogText()).toContain(balanceCard));
    expect(dialogText()).toContain(buyOnceLine);
    expect(screen.queryAllByTestId('shop-package').map((row) => row.textContent)).toEqual(rows);
  });

  it('the buy-once card carries the yellow pattern only when asked to', async () => {
    spy(CreditsService, 'getMyCredits', async () => complete);
    for (const emphasizeBuyOnce of [false, true]) {
      open({ emphasizeBuyOnce });
      const card = await screen.findByTestId('shop-buy-once');
      expect(card.className.includes('pattern-app-yellow'), String(emphasizeBuyOnce)).toBe(emphasizeBuyOnce);
      mounted?.unmount();
    }
  });

  it('the profile and the create-cat dialog read the same fallbacks', () => {
    expect(creditsFigures(undefined, 120)).toMatchObject({ balance: 120, imageCost: 1, gifCost: 100, buyOncePrice: 3.9, packages: [] });
    expect(creditsFigures({ credits: 7 }, 120).balance).toBe(7);
    expect(creditsFigures(null, null).balance).toBe('…');
  });
});

describe('paying', () => {
  beforeEach(() => {
    spy(CreditsService, 'getMyCredits', async () => {
      events.push('credits');
      return complete;
    });
  });

  it.each([
    ['no message', {}, 'success:支付成功'],
    ['an empty message', { message: '' }, 'success:支付成功'],
    ['a message that is no text', { message: 42 }, 'success:支付成功'],
    ['its own message', { message: 'Thanks! +100' }, 'success:Thanks! +100'],
  ])('buy once with %s: toast, credits, ledger, user in turn, then onPaid and close; a double click pays once', async (_name, answer, toast) => {
    const buy = spy(CreditsService, 'fakeBuyOnce', async () => answer);
    open();
    const button = await screen.findByRole('button', { name: '模拟支付 ¥4.5' });
    await waitFor(() => expect([...events].sort()).toEqual(['credits', 'ledger', 'user']));
    events.length = 0;
    act(() => {
      button.click();
      button.click();
    });
    await waitFor(() => expect(events.at(-1)).toBe('onClose'));
    expect(buy).toHaveBeenCalledTimes(1);
    expect(events).toEqual([toast, 'credits', 'ledger', 'user', 'onPaid', 'onClose']);
  });

  it('while a recharge runs every pay button loads, Cancel, Escape and the mask do nothing', async () => {
    const held = later<object>();
    const recharge = spy(CreditsService, 'fakeRecharge', () => held.promise);
    const { onClose } = open();
    const large = await screen.findByRole('button', { name: '模拟支付 ¥60' });
    act(() => {
      large.click();
      large.click();
    });
    expect(recharge).toHaveBeenCalledTimes(1);
    expect(recharge).toHaveBeenCalledWith({ requestBody: { package_id: 'pack_large' } });
    const small = screen.getByRole('button', { name: '模拟支付 ¥6' });
    for (const button of [small, large]) expect(button.getAttribute('aria-busy')).toBe('true');
    const cancel = screen.getByRole('button', { name: '取消' }) as HTMLButtonElement;
    expect(cancel.disabled).toBe(true);
    expect((screen.getByRole('button', { name: '模拟支付 ¥4.5' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(screen.getByRole('dialog').parentElement as HTMLElement);
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => held.resolve({}));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
  });

  it('a refused payment shows its text and stays open without refreshing; then closing works', async () => {
    spy(CreditsService, 'fakeRecharge', async () => {
      throw new ApiError({ method: 'POST', url: '/api/v1/credits/fake-recharge' }, { url: '', ok: false, status: 400, statusText: '', body: { detail: { error: 'UNKNOWN_PACKAGE' } } }, 'Bad Request');
    });
    const { onClose, onPaid } = open();
    const button = await screen.findByRole('button', { name: '模拟支付 ¥6' });
    await waitFor(() => expect([...events].sort()).toEqual(['credits', 'ledger', 'user']));
    events.length = 0;
    fireEvent.click(button);
    await waitFor(() => expect(events).toEqual(['error:未知的充值套餐']));
    await waitFor(() => expect((screen.getByRole('button', { name: '取消' }) as HTMLButtonElement).disabled).toBe(false));
    expect(onPaid).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(events).toEqual(['error:未知的充值套餐', 'onClose']);
  });
});
