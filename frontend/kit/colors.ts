import './theme/theme.css';

/** The twelve named colours that Card, Title, Tag and Image accept. */
export const namedColors = [
  'app-pink',
  'purple',
  'app-blue',
  'app-yellow',
  'app-orange',
  'app-teal',
  'app-green',
  'app-red',
  'lime-green',
  'yellow-green',
  'brown',
  'warm-peach-pink',
] as const;

export type NamedColor = (typeof namedColors)[number];

export function isNamedColor(value: unknown): value is NamedColor {
  return typeof value === 'string' && (namedColors as readonly string[]).includes(value);
}
