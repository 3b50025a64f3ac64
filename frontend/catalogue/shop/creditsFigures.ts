import { readCreditsSummary, type CreditPackage } from '@/core/api';

/** What the credit screens show, with the values used while the summary is missing. */
export interface CreditsFigures {
  /** The balance, or "…" while unknown. */
  balance: number | '…';
  buyOncePrice: number;
  imageCost: number;
  gifCost: number;
  packages: CreditPackage[];
}

const number = (value: unknown): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;

/**
 * Reads a summary as the server may send it (`readCreditsSummary`): a field that is missing or
 * no usable amount falls back, and packages that cannot be offered are left out. `knownBalance`
 * stands in for a missing `credits` (the profile reads the user's own balance there).
 */
export function creditsFigures(summary: unknown, knownBalance?: unknown): CreditsFigures {
  const record = readCreditsSummary(summary) ?? {};
  return {
    balance: record.credits ?? number(knownBalance) ?? '…',
    buyOncePrice: record.buy_once_price_cny ?? 3.9,
    imageCost: record.image_cost ?? 1,
    gifCost: record.gif_cost ?? record.generate_cost ?? 100,
    packages: record.packages ?? [],
  };
}

/** A package's label: English for exactly "en", Chinese for every other language. */
export const packageLabel = (pack: CreditPackage, lang: string | null | undefined): string =>
  lang === 'en' ? pack.label_en : pack.label_zh;
