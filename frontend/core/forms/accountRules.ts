// The account rules every form checks before anything is sent: the e-mail test of the
// pet-styled forms, the password's least length and the confirmation. Each form words its own
// messages (fixed English in the console, fixed Chinese on the pet-styled pages, text keys in the
// preference window); the rules themselves live only here.

/**
 * Something without blanks or "@", an "@", then a domain with at least one dot. Callers decide
 * whether they test the text trimmed or as typed. (The console's forms use zod's e-mail format.)
 */
export const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The fewest characters of a password; blanks count as characters. */
export const minPasswordLength = 8;

export function isLongEnoughPassword(password: string): boolean {
  return password.length >= minPasswordLength;
}

/** The confirmation must be the password exactly, as typed. */
export function passwordsMatch(password: string, confirmation: string | undefined): boolean {
  return password === confirmation;
}
