// Whether the still picture can be ordered with the balance the credits summary gives.

/** Affordable unless the balance is known and below the cost: an unknown balance lets the server decide. */
export const isAffordable = (balance: number | '…', cost: number) => balance === '…' || balance >= cost;
