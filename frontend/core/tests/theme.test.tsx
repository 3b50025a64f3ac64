import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, render, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { ThemeProvider, useTheme } from '@/core/theme';

// A controllable "(prefers-color-scheme: dark)".
let prefersDark = false;
const mediaListeners = new Set<() => void>();
function setSystemDark(dark: boolean) {
  prefersDark = dark;
  for (const listener of [...mediaListeners]) listener();
}

beforeEach(() => {
  prefersDark = false;
  window.matchMedia = ((query: string) => ({
    get matches() {
      return query === '(prefers-color-scheme: dark)' && prefersDark;
    },
    media: query,
    addEventListener: (_: string, l: () => void) => mediaListeners.add(l),
    removeEventListener: (_: string, l: () => void) => mediaListeners.delete(l),
  })) as unknown as typeof window.matchMedia;
});

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.className = '';
  mediaListeners.clear();
});

const wrapper = ({ children }: { children: ReactNode }) => (
  <ThemeProvider defaultTheme="dark" storageKey="vite-ui-theme">
    {children}
  </ThemeProvider>
);

const htmlClasses = () => [...document.documentElement.classList];

describe('ThemeProvider', () => {
  it.each([
    ['nothing stored', null, 'dark', 'dark'],
    ['"light" stored', 'light', 'light', 'light'],
    ['"system" stored, system light', 'system', 'system', 'light'],
    ['an empty text stored', '', 'dark', 'dark'],
    ['a value that is no choice', 'purple', 'dark', 'dark'],
    ['a value in other letter case', 'Light', 'dark', 'dark'],
  ])('starts from %s', (_name, stored, theme, resolved) => {
    if (stored !== null) localStorage.setItem('vite-ui-theme', stored);
    const { result } = renderHook(() => useTheme(), { wrapper });
    expect(result.current.theme).toBe(theme);
    expect(result.current.resolvedTheme).toBe(resolved);
    expect(htmlClasses()).toEqual([resolved]);
    // Nothing is written until a choice is made.
    expect(localStorage.getItem('vite-ui-theme')).toBe(stored);
  });

  it('"system" follows the system\'s preference without any call; "light" does not', () => {
    setSystemDark(true);
    const { result } = renderHook(() => useTheme(), { wrapper });
    act(() => result.current.setTheme('system'));
    expect(localStorage.getItem('vite-ui-theme')).toBe('system');
    expect(htmlClasses()).toEqual(['dark']);
    act(() => setSystemDark(false));
    expect(htmlClasses()).toEqual(['light']);
    expect(result.current.resolvedTheme).toBe('light');
    act(() => result.current.setTheme('light'));
    act(() => setSystemDark(true));
    expect(htmlClasses()).toEqual(['light']);
    expect(result.current.resolvedTheme).toBe('light');
  });

  it('switching leaves exactly one of the two classes, other classes untouched', () => {
    document.documentElement.classList.add('keep');
    const { result } = renderHook(() => useTheme(), { wrapper });
    act(() => result.current.setTheme('light'));
    expect(htmlClasses().sort()).toEqual(['keep', 'light']);
    act(() => result.current.setTheme('dark'));
    expect(htmlClasses().sort()).toEqual(['dark', 'keep']);
  });

  it('drops its media listener when it goes', () => {
    const { unmount } = render(<ThemeProvider defaultTheme="system">x</ThemeProvider>);
    expect(mediaListeners.size).toBe(1);
    unmount();
    expect(mediaListeners.size).toBe(0);
  });

  it('useTheme outside a provider fails with its message', () => {
    expect(() => renderHook(() => useTheme())).toThrow('useTheme must be used within a ThemeProvider');
  });
});
