/**
 * Up to two initials: the first character of each of the first two blank-separated pieces,
 * upper-cased. Characters are code points, so a leading emoji stays whole.
 */
export function userInitials(name: string): string {
  return name
    .split(' ')
    .slice(0, 2)
    .map((piece) => Array.from(piece)[0] ?? '')
    .join('')
    .toUpperCase();
}
