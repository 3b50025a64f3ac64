import type { CreditPackage, CreditsSummary } from '@/core/api';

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

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * Reads a summary as the server may send it: a field that is missing, null or not a number
 * falls back, and `packages` that is not a list gives none. `knownBalance` stands in for a
 * missing `credits` (the profile reads the user's own balance there).
 */
export function creditsFigures(summary: unknown, knownBalance?: unknown): CreditsFigures {
  const record: Partial<Record<keyof CreditsSummary, unknown>> = isRecord(summary) ? summary : {};
  const packages = Array.isArray(record.packages) ? record.packages.filter(isRecord) : [];
  return {
    balance: number(record.credits) ?? number(knownBalance) ?? '…',
    buyOncePrice: number(record.buy_once_price_cny) ?? 3.9,
    imageCost: number(record.image_cost) ?? 1,
    gifCost: number(record.gif_cost) ?? number(record.generate_cost) ?? 100,
    packages: packages as unknown as CreditPackage[],
  };
}

/** A package's label: English for exactly "en", Chinese for every other language. */
export const packageLabel = (pack: CreditPackage, lang: string | null | undefined): string =>
  (lang === 'en' ? pack.label_en : pack.label_zh) ?? '';
