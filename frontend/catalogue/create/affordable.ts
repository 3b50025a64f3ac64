// The balance and the still picture's cost as the dialog reads the credits summary.

const numberField = (summary: unknown, field: string): number | null => {
  const value = summary && typeof summary === 'object' ? (summary as Record<string, unknown>)[field] : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
};

/** The balance, or null while it is not a number. */
export const balanceOf = (summary: unknown): number | null => numberField(summary, 'credits');

/** The still picture's cost: `image_cost`, else 1. */
export const imageCostOf = (summary: unknown): number => {
  const cost = numberField(summary, 'image_cost');
  return cost !== null && cost >= 0 ? cost : 1;
};

/** Affordable unless the balance is known and below the cost: an unknown balance lets the server decide. */
export const isAffordable = (balance: number | null, cost: number) => balance === null || balance >= cost;
