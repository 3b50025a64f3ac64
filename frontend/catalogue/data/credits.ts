// The credits summary as the cost checks read it: any field may be missing or of the wrong type.

import type { CreditsSummary } from '@/core/api';

const finite = (value: unknown): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;

const cost = (value: unknown): number | undefined => {
  const n = finite(value);
  return n !== undefined && n >= 0 ? n : undefined;
};

/** The GIF cost: `gif_cost`, else `generate_cost`, else 100. */
export function gifCost(summary: CreditsSummary | null | undefined): number {
  return cost(summary?.gif_cost) ?? cost(summary?.generate_cost) ?? 100;
}

/** The balance when the summary holds a number, else null (unknown). */
export function knownBalance(summary: CreditsSummary | null | undefined): number | null {
  return finite(summary?.credits) ?? null;
}

/** Cost checks refuse only when the balance is known and lower than the cost. */
export function creditsShort(summary: CreditsSummary | null | undefined, price: number): boolean {
  const balance = knownBalance(summary);
  return balance !== null && balance < price;
}
