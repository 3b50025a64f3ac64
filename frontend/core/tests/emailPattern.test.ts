import { describe, expect, it } from 'vitest';
import { emailPattern } from '@/core/forms/emailPattern';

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
