import { en } from './en';
import { zhCN, type TextKey } from './zh-CN';

export { en, zhCN, type TextKey };

/** The two languages the settings record keeps. */
export type Language = 'zh-CN' | 'en';

/** The language a value stands for: English for exactly "en", Chinese for every other value. */
export function toLanguage(value: unknown): Language {
  return value === 'en' ? 'en' : 'zh-CN';
}

export const dictionaries: Readonly<Record<Language, Readonly<Record<TextKey, string>>>> = {
  'zh-CN': zhCN,
  en,
};

/**
 * Looks a text up: English for exactly "en", Chinese for every other value.
 * A key the dictionary lacks gives undefined (never the key, never the other language).
 */
export function translate(language: string | null | undefined, key: TextKey): string;
export function translate(language: string | null | undefined, key: string): string | undefined;
export function translate(language: string | null | undefined, key: string): string | undefined {
  const dictionary: Readonly<Record<string, string>> = dictionaries[toLanguage(language)];
  // Own keys only: "constructor" or "toString" are not texts.
  return Object.hasOwn(dictionary, key) ? dictionary[key] : undefined;
}

/** Binds a language into a one-argument lookup, the form screens use for a whole render. */
export function bindTranslate(language: string | null | undefined): (key: TextKey) => string {
  return (key) => translate(language, key);
}

/**
 * Fills each "{name}" of a text with its value, literally: "$&" and the like in a value (a server's
 * version, an error parameter) stay as they are.
 */
export function fillText(text: string, values: Readonly<Record<string, string>>): string {
  let filled = text;
  for (const [name, value] of Object.entries(values)) filled = filled.split(`{${name}}`).join(value);
  return filled;
}

/** The longest text of a server's own words that is drawn whole. */
export const shownTextLimit = 200;

/**
 * A server's free text (an error, a task's message, a name) as it is drawn: whole up to
 * `limit` characters, else its start and "…" in that many. Laid out whole, millions of
 * characters hold the window for seconds.
 */
export function shortText(text: string, limit: number = shownTextLimit): string {
  if (text.length <= limit) return text;
  let end = limit - 1;
  // Never half of a character outside the basic plane.
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end)}…`;
}

let languageSource: () => string | null | undefined = () => undefined;

/**
 * The language of the window's current settings; "zh-CN" while the window holds none.
 * The settings module plugs its reader in with `setLanguageSource`.
 */
export function currentLanguage(): Language {
  let language: string | null | undefined;
  try {
    language = languageSource();
  } catch {
    language = undefined;
  }
  return toLanguage(language);
}

export function setLanguageSource(source: () => string | null | undefined): void {
  languageSource = source;
}
