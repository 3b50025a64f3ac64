// The e-mail test of the pet-styled forms: something without blanks or "@", an "@", then a
// domain with at least one dot. Callers decide whether they test the text trimmed or as typed.
export const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
