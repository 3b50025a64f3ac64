import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter } from '@tanstack/react-router';
import { UsersService, type User } from '@/core/api';
import { routeTree } from '@/app/routeTree';
import { windowHomePath } from '@/core/routes/home';

type ShellWindow = { __PURRBOX_SHELL__?: { label: string } };

async function land(path: string): Promise<string> {
  const router = createRouter({ routeTree, history: createMemoryHistory({ initialEntries: [path] }) });
  await router.load();
  return router.state.location.pathname;
}

function asUser(isSuperuser: boolean) {
  vi.spyOn(UsersService, 'readUserMe').mockImplementation(
    () => Promise.resolve({ id: 'u', email: 'u@x.test', is_superuser: isSuperuser } as User) as ReturnType<typeof UsersService.readUserMe>,
  );
}

beforeEach(() => asUser(false));

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
  delete (window as ShellWindow).__PURRBOX_SHELL__;
  document.body.className = '';
});

// [path, token stored, landed on in window "main", landed on in window "preference"]
const TABLE: Array<[string, boolean, string, string]> = [
  ['/login', false, '/login', '/login'],
  ['/login', true, '/', '/preference'],
  ['/signup', true, '/', '/preference'],
  ['/recover-password', true, '/', '/preference'],
  ['/reset-password?token=abc', true, '/', '/preference'],
  ['/reset-password?token=abc', false, '/reset-password', '/reset-password'],
  ['/reset-password', false, '/login', '/login'],
  ['/reset-password?token=', false, '/login', '/login'],
  ['/reset-password?token=123', false, '/login', '/login'],
  ['/reset-password?token=true', false, '/login', '/login'],
  ['/dashboard', false, '/login', '/login'],
  ['/settings', false, '/login', '/login'],
  ['/admin', false, '/login', '/login'],
  ['/dashboard', true, '/dashboard', '/dashboard'],
  ['/admin', true, '/', '/preference'],
];

describe('route guards', () => {
  it.each(TABLE)('%s (token %s) lands on %s in "main" and %s in "preference"', async (path, token, inMain, inPreference) => {
    if (token) localStorage.setItem('access_token', 'tok');
    (window as ShellWindow).__PURRBOX_SHELL__ = { label: 'main' };
    expect(await land(path)).toBe(inMain);
    (window as ShellWindow).__PURRBOX_SHELL__ = { label: 'preference' };
    expect(await land(path)).toBe(inPreference);
  });

  it('"/admin" asks the server only after the token check, and lets a superuser in', async () => {
    asUser(true);
    expect(await land('/admin')).toBe('/login');
    expect(UsersService.readUserMe).not.toHaveBeenCalled();
    localStorage.setItem('access_token', 'tok');
    expect(await land('/admin')).toBe('/admin');
    expect(UsersService.readUserMe).toHaveBeenCalledTimes(1);
  });
});

describe('windowHomePath', () => {
  it.each([
    ['the shell, window "preference"', 'preference', '', '/preference'],
    ['the shell, window "main"', 'main', 'preference-window', '/'],
    ['a browser tab marked as the preference window', undefined, 'preference-window', '/preference'],
    ['a browser tab marked as the cat window', undefined, 'pet-window', '/'],
  ])('in %s', (_name, label, bodyClass, home) => {
    if (label) (window as ShellWindow).__PURRBOX_SHELL__ = { label };
    document.body.className = bodyClass;
    expect(windowHomePath()).toBe(home);
  });
});
