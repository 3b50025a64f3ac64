import { describe, expect, it } from 'vitest';
import { checkLoginFields, checkPasswordChange, type LoginMode } from '../checks';

describe('login panel checks', () => {
  // [mode, e-mail, password, e-mail error, password error]
  it.each<[LoginMode, string, string, string | undefined, string | undefined]>([
    ['login', 'a@b', 'password1', undefined, undefined],
    ['apply', 'a@b', '', 'errEmailInvalid', undefined],
    ['apply', '  a@b.co  ', '', undefined, undefined],
    ['login', '   ', 'password1', 'errEmailRequired', undefined],
    ['apply', '', 'anything', 'errEmailRequired', undefined],
    ['login', 'a@b.co', '', undefined, 'errPasswordRequired'],
    ['login', 'a@b.co', '1234567', undefined, 'errPasswordShort'],
    ['login', 'a@b.co', ' 123456 ', undefined, undefined],
    ['login', '', '', 'errEmailRequired', 'errPasswordRequired'],
    ['apply', 'a b@c.d', '', 'errEmailInvalid', undefined],
  ])('%s with %j / %j', (mode, email, password, emailError, passwordError) => {
    expect(checkLoginFields(mode, email, password)).toEqual({
      ...(emailError && { email: emailError }),
      ...(passwordError && { password: passwordError }),
    });
  });
});

describe('password change check', () => {
  it.each([
    ['short current, long new', '1234567', 'new-password', 'new-password', 'errPasswordShort'],
    ['short new', 'old-password', 'short', 'short', 'errPasswordShort'],
    ['mismatch', 'old-password', 'new-password', 'new-passwore', 'errPasswordMismatch'],
    ['both at 8 and matching', '12345678', 'abcdefgh', 'abcdefgh', undefined],
    ['blanks count', ' 123456 ', ' abcdef ', ' abcdef ', undefined],
  ])('%s', (_name, current, next, confirm, error) => {
    expect(checkPasswordChange(current, next, confirm)).toBe(error);
  });
});
