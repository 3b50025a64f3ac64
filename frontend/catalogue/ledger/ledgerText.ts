// How a ledger entry reads: its reason as a label, its date in the reader's language.

import { shortText, type TextKey } from '@/core/i18n';

const reasonKeys: Readonly<Record<string, TextKey>> = {
  signup_bonus: 'creditsReasonSignup',
  recharge: 'creditsReasonRecharge',
  buy_once: 'creditsReasonBuyOnce',
  cat_generate: 'creditsReasonImage',
  cat_image: 'creditsReasonImage',
  cat_animate: 'creditsReasonAnimate',
  cat_generate_refund: 'creditsReasonRefund',
  cat_image_refund: 'creditsReasonRefund',
  cat_animate_refund: 'creditsReasonRefund',
};

/** The text key of a reason; anything unknown (or not a text) is "other". */
export function ledgerReasonLabel(reason: unknown): TextKey {
  return typeof reason === 'string' && Object.hasOwn(reasonKeys, reason) ? reasonKeys[reason] : 'creditsReasonOther';
}

/**
 * The date as the server's ISO text read by the ECMA-262 rules (no offset: local time), shown in
 * the local zone with short month, day, and two-digit hour and minute. Unreadable: unchanged.
 */
export function formatLedgerDate(text: unknown, lang: string): string {
  if (typeof text !== 'string' || text === '') return '';
  const when = new Date(text);
  if (Number.isNaN(when.getTime())) return shortText(text);
  return when.toLocaleString(lang === 'en' ? 'en-US' : 'zh-CN', {
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

/** A value as sent, for the numbers that may arrive as anything. */
export function shownValue(value: unknown): string {
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  if (typeof value === 'string') return value;
  return '';
}
