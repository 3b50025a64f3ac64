import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { LedgerRow, formatLedgerDate, ledgerReasonLabel } from '..';
import { bindTranslate } from '@/core/i18n';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import type { LedgerEntry } from '@/core/api';

let zone: string | undefined;
beforeAll(() => {
  zone = process.env.TZ;
  process.env.TZ = 'Asia/Shanghai';
});
afterAll(() => {
  process.env.TZ = zone;
});

describe('ledgerReasonLabel', () => {
  it.each([
    ['signup_bonus', '注册赠送'],
    ['recharge', '充值到账'],
    ['buy_once', '单次购买'],
    ['cat_generate', '生成静图'],
    ['cat_image', '生成静图'],
    ['cat_animate', '生成动图'],
    ['cat_image_refund', '生成失败退回'],
    ['cat_animate_refund', '生成失败退回'],
    ['cat_generate_refund', '生成失败退回'],
    ['lottery', '其他'],
    ['toString', '其他'],
    [undefined, '其他'],
    [42, '其他'],
  ])('%j reads %j', (reason, text) => {
    expect(bindTranslate('zh-CN')(ledgerReasonLabel(reason))).toBe(text);
  });
});

describe('formatLedgerDate (Asia/Shanghai)', () => {
  it.each([
    ['2026-03-05T09:07:00Z', 'en', 'Mar 5, 05:07 PM'],
    ['2026-03-05T09:07:00', 'en', 'Mar 5, 09:07 AM'],
    ['2026-03-05T09:07:00Z', 'zh-CN', '3月5日 17:07'],
    ['2026-03-05T09:07:00Z', 'fr', '3月5日 17:07'],
    ['yesterday', 'en', 'yesterday'],
    ['', 'en', ''],
    [undefined, 'zh-CN', ''],
  ])('%j in %s → %j', (text, lang, shown) => {
    expect(formatLedgerDate(text, lang).replace(/\u202f/g, ' ')).toBe(shown);
  });
});

describe('LedgerRow', () => {
  const row = (entry: Partial<LedgerEntry> | Record<string, unknown>, lang = 'zh-CN') => {
    const { container } = render(
      <LanguageProvider language={lang}>
        <LedgerRow entry={entry as LedgerEntry} />
      </LanguageProvider>,
    );
    const [left, right] = Array.from(container.firstElementChild!.children) as HTMLElement[];
    return { reason: left.children[0].textContent, line: left.children[1].textContent, amount: right.textContent, colour: right.style.color };
  };
  const green = 'rgb(90, 158, 58)';
  const red = 'rgb(196, 92, 74)';
  it.each([
    { amount: 20, shown: '+20', colour: green },
    { amount: -100, shown: '-100', colour: red },
    { amount: 0, shown: '0', colour: red },
    { amount: 'lots', shown: 'lots', colour: red },
    { amount: Number.NaN, shown: '', colour: red },
    { amount: undefined, shown: '', colour: red },
  ])('amount $amount shows $shown', ({ amount, shown, colour }) => {
    const r = row({ id: 'e', amount, reason: 'recharge', created_at: '2026-03-05T09:07:00Z', balance_after: 120 });
    expect(r.amount).toBe(shown);
    expect(r.colour).toBe(colour);
  });
  it('draws what it has and never undefined or NaN', () => {
    expect(row({ amount: 5, reason: 'x' })).toMatchObject({ reason: '其他', line: ' · 余额 ', amount: '+5' });
    expect(row({ amount: 5, reason: 'recharge', created_at: 'soon', balance_after: 'n/a' }, 'en')).toMatchObject({
      reason: 'Recharge',
      line: 'soon · Balance n/a',
    });
  });
});
