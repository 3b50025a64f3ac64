import { afterEach, describe, expect, it, vi } from 'vitest';
import { hasStoredToken, readStoredToken, setAccessToken, subscribeAccessToken, tokenOfLoginAnswer } from '@/core/session';

afterEach(() => localStorage.clear());

describe('session token', () => {
  it.each([
    ['a token', 'tok-1', 'tok-1'],
    ['the empty text', '', null],
    ['null', null, null],
    ['nothing', undefined, null],
  ])('setAccessToken with %s', (_name, value, stored) => {
    localStorage.setItem('access_token', 'old');
    setAccessToken(value);
    expect(localStorage.getItem('access_token')).toBe(stored);
    expect(readStoredToken()).toBe(stored);
    expect(hasStoredToken()).toBe(stored !== null);
  });

  it.each([
    ['a token', { access_token: 'tok-1', token_type: 'bearer' }, 'tok-1'],
    ['an empty token', { access_token: '' }, null],
    ['a number for a token', { access_token: 42 }, null],
    ['no token', {}, null],
    ['no record', 'tok-1', null],
    ['nothing', null, null],
  ])('reads a log-in answer with %s', (_name, answer, token) => {
    if (token === null) expect(() => tokenOfLoginAnswer(answer)).toThrow();
    else expect(tokenOfLoginAnswer(answer)).toBe(token);
  });

  it('counts a stored empty text as a token: presence is what matters', () => {
    localStorage.setItem('access_token', '');
    expect(hasStoredToken()).toBe(true);
    expect(readStoredToken()).toBe('');
  });

  it('tells this window\'s listeners in the order they registered, until they unsubscribe', () => {
    const calls: string[] = [];
    const offA = subscribeAccessToken(() => calls.push(`a:${readStoredToken()}`));
    const offB = subscribeAccessToken(() => calls.push(`b:${readStoredToken()}`));
    setAccessToken('t1');
    offA();
    setAccessToken(null);
    offB();
    setAccessToken('t2');
    expect(calls).toEqual(['a:t1', 'b:t1', 'b:null']);
  });

  it('a listener that unsubscribes another during the call does not break the round', () => {
    const later = vi.fn();
    let offLater = () => {};
    subscribeAccessToken(() => offLater());
    offLater = subscribeAccessToken(later);
    setAccessToken('x');
    expect(later).toHaveBeenCalledTimes(1);
    setAccessToken('y');
    expect(later).toHaveBeenCalledTimes(1);
  });
});
