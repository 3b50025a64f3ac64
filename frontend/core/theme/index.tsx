import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';

export type Theme = 'light' | 'dark' | 'system';
export type ResolvedTheme = 'light' | 'dark';

export interface ThemeContextValue {
  theme: Theme;
  resolvedTheme: ResolvedTheme;
  setTheme: (theme: Theme) => void;
}

export interface ThemeProviderProps {
  children?: ReactNode;
  defaultTheme?: Theme;
  storageKey?: string;
}

const DARK_QUERY = '(prefers-color-scheme: dark)';
const THEMES: readonly string[] = ['light', 'dark', 'system'];

const ThemeContext = createContext<ThemeContextValue | undefined>(undefined);

export function isTheme(value: unknown): value is Theme {
  return typeof value === 'string' && THEMES.includes(value);
}

function systemPrefersDark(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches;
}

export function resolveTheme(theme: Theme): ResolvedTheme {
  if (theme === 'system') return systemPrefersDark() ? 'dark' : 'light';
  return theme;
}

/**
 * The stored choice, or the default when nothing usable is stored. Anything but the three
 * choices (an old or hand-edited value) would put an unknown class on the page, so it counts
 * as nothing stored.
 */
export function readStoredTheme(storageKey: string, defaultTheme: Theme): Theme {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(storageKey);
  } catch {
    stored = null;
  }
  return isTheme(stored) ? stored : defaultTheme;
}

function applyTheme(resolved: ResolvedTheme): void {
  const root = document.documentElement.classList;
  root.remove('light', 'dark');
  root.add(resolved);
}

/** Holds the theme choice, keeps it in page-local storage and marks `html` "light" or "dark". */
export function ThemeProvider({ children, defaultTheme = 'system', storageKey = 'vite-ui-theme', ...rest }: ThemeProviderProps) {
  const [theme, setThemeState] = useState<Theme>(() => readStoredTheme(storageKey, defaultTheme));
  const [resolvedTheme, setResolvedTheme] = useState<ResolvedTheme>(() => resolveTheme(theme));

  useEffect(() => {
    const apply = () => {
      const resolved = resolveTheme(theme);
      applyTheme(resolved);
      setResolvedTheme(resolved);
    };
    apply();
    if (typeof window.matchMedia !== 'function') return undefined;
    const media = window.matchMedia(DARK_QUERY);
    const onChange = () => {
      if (theme === 'system') apply();
    };
    media.addEventListener('change', onChange);
    return () => media.removeEventListener('change', onChange);
  }, [theme]);

  const value: ThemeContextValue = {
    theme,
    resolvedTheme,
    setTheme: (next: Theme) => {
      try {
        localStorage.setItem(storageKey, next);
      } catch {
        // storage refused: the choice still holds for this page
      }
      setThemeState(next);
    },
  };

  return (
    <ThemeContext.Provider {...rest} value={value}>
      {children}
    </ThemeContext.Provider>
  );
}

export function useTheme(): ThemeContextValue {
  const context = useContext(ThemeContext);
  if (context === undefined) throw new Error('useTheme must be used within a ThemeProvider');
  return context;
}
