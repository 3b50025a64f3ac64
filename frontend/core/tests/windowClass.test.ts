import { afterEach, describe, expect, it } from 'vitest';
import { bodyWindowKind, markWindowBody, setWindowBody } from '@/core/routes/windowClass';

type ShellWindow = { __PURRBOX_SHELL__?: { label: string } };
const body = () => [...document.body.classList].sort();

afterEach(() => {
  delete (window as ShellWindow).__PURRBOX_SHELL__;
  document.body.className = '';
  history.replaceState(null, '', '/');
});

describe('the window class on the body', () => {
  it.each([
    ['/preference', 'preference-window'],
    ['/preference/nope', 'preference-window'],
    ['/login', 'pet-window'],
    ['/', 'pet-window'],
  ])('outside the shell follows the path %s', async (path, cls) => {
    history.replaceState(null, '', path);
    document.body.className = 'other';
    await markWindowBody(() => true);
    expect(body()).toEqual([cls, 'other'].sort());
  });

  it.each([
    ['preference', 'preference-window'],
    ['main', 'pet-window'],
  ])('in the shell follows the label %s, not the path, and replaces the other class', async (label, cls) => {
    (window as ShellWindow).__PURRBOX_SHELL__ = { label };
    history.replaceState(null, '', '/login');
    document.body.className = 'pet-window preference-window';
    await markWindowBody(() => true, async () => label);
    expect(body()).toEqual([cls]);
  });

  it('does nothing when the root went away while the label loaded', async () => {
    (window as ShellWindow).__PURRBOX_SHELL__ = { label: 'preference' };
    await markWindowBody(() => false, async () => 'preference');
    expect(body()).toEqual([]);
  });

  it('falls back to the cat window when the label cannot be read', async () => {
    (window as ShellWindow).__PURRBOX_SHELL__ = { label: 'preference' };
    await markWindowBody(() => true, () => Promise.reject(new Error('no module')));
    expect(body()).toEqual(['pet-window']);
  });

  it('reads the label through the shell\'s window module', async () => {
    (window as ShellWindow).__PURRBOX_SHELL__ = { label: 'preference' };
    await markWindowBody(() => true);
    expect(body()).toEqual(['preference-window']);
  });

  it.each([
    ['pet', 'pet-window'],
    ['preference', 'preference-window'],
  ] as const)('a window marks itself %s over the other class, and its undo takes only its own off', (kind, cls) => {
    document.body.className = 'pet-window preference-window other';
    const unmark = setWindowBody(kind);
    expect(body()).toEqual([cls, 'other'].sort());
    expect(bodyWindowKind()).toBe(kind);
    unmark();
    expect(body()).toEqual(['other']);
    expect(bodyWindowKind()).toBe(null);
  });
});
