import { describe, expect, it } from 'vitest';
import { emailPattern, isLongEnoughPassword, passwordsMatch } from '@/core/forms/accountRules';

describe('emailPattern', () => {
  it.each([
    ['a@b.c', true],
    ['cat.lover@mail.example.com', true],
    ['a@b.c.', true],
    ['a@b', false],
    ['@b.c', false],
    ['a@.c', false],
    ['a@b.', false],
    ['a@@b.c', false],
    ['a b@c.d', false],
    [' a@b.c', false],
    ['a@b.c ', false],
    ['', false],
  ])('%j passes: %s', (text, passes) => {
    expect(emailPattern.test(text)).toBe(passes);
  });
});

describe('the password rules', () => {
  it.each([
    ['1234567', false],
    ['12345678', true],
    ['       x', true],
    ['', false],
  ])('%j is long enough: %s', (password, long) => {
    expect(isLongEnoughPassword(password)).toBe(long);
  });

  it.each([
    ['secret12', 'secret12', true],
    ['secret12', 'Secret12', false],
    ['secret12', 'secret12 ', false],
    ['secret12', undefined, false],
  ])('%j confirmed by %j: %s', (password, confirmation, match) => {
    expect(passwordsMatch(password, confirmation)).toBe(match);
  });
});
