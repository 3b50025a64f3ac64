// Pure checks of the account pages and the console: what a user typed → what they are told.
import { describe, expect, it } from 'vitest';
import { checkApplication, checkLogin } from '@/console/accountChecks';
import { recoverPasswordSchema, resetPasswordSchema } from '@/console/forms/schemas';
import { readSidebarCookie, sidebarCookie } from '@/console/layout/sidebarState';
import { userInitials } from '@/console/layout/userInitials';

describe('log-in checks, both fields on every submission', () => {
  it.each([
    ['empty form', '', '', { email: '请输入邮箱', password: '请输入密码' }],
    ['blank address', '   ', 'long-enough', { email: '请输入邮箱' }],
    ['no dot after the "@"', 'a@b', 'long-enough', { email: '邮箱格式不正确' }],
    ['blanks around the address are tested as typed', ' alice@purrbox.test ', 'long-enough', { email: '邮箱格式不正确' }],
    ['seven characters', 'a@b.c', '1234567', { password: '密码至少 8 位' }],
    ['eight characters', 'a@b.c', '12345678', {}],
    ['eight blanks are a password', 'a@b.c', '        ', {}],
    ['both wrong at once', 'a@b', 'short', { email: '邮箱格式不正确', password: '密码至少 8 位' }],
  ])('%s', (_name, email, password, expected) => {
    expect(checkLogin(email, password)).toEqual(expected);
  });
});

describe('account-application check, on the trimmed address', () => {
  it.each([
    ['', '请输入邮箱'],
    ['   ', '请输入邮箱'],
    ['a@b', '邮箱格式不正确'],
    ['  visitor@example.test  ', ''],
    ['visitor@example.test', ''],
  ])('%j → %j', (email, expected) => {
    expect(checkApplication(email)).toBe(expected);
  });
});

/** Every message per field, in rule order. */
function messages(result: { success: boolean; error?: { issues: Array<{ path: PropertyKey[]; message: string }> } }) {
  const byField: Record<string, string[]> = {};
  for (const issue of result.error?.issues ?? []) (byField[String(issue.path[0])] ??= []).push(issue.message);
  return byField;
}

describe('recovery schema', () => {
  it.each([
    ['', { email: ['Invalid input'] }],
    ['not-an-address', { email: ['Invalid input'] }],
    ['user@example.com', {}],
  ])('%j', (email, expected) => {
    expect(messages(recoverPasswordSchema.safeParse({ email }))).toEqual(expected);
  });

  it('a value of the wrong kind reports "Invalid input" too, never a library text', () => {
    expect(messages(recoverPasswordSchema.safeParse({ email: 42 }))).toEqual({ email: ['Invalid input'] });
  });
});

describe('reset schema: every failed rule, the mismatch even when field rules fail', () => {
  it.each([
    ['both empty', '', '', { new_password: ['Password is required', 'Password must be at least 8 characters'], confirm_password: ['Password confirmation is required'] }],
    ['short', 'abc', 'abc', { new_password: ['Password must be at least 8 characters'] }],
    ['different confirmation', '12345678', '12345679', { confirm_password: ["The passwords don't match"] }],
    ['empty confirmation', '12345678', '', { confirm_password: ['Password confirmation is required', "The passwords don't match"] }],
    ['short and different', 'abc', 'abd', { new_password: ['Password must be at least 8 characters'], confirm_password: ["The passwords don't match"] }],
    ['matching', 'new-secret', 'new-secret', {}],
  ])('%s', (_name, new_password, confirm_password, expected) => {
    expect(messages(resetPasswordSchema.safeParse({ new_password, confirm_password }))).toEqual(expected);
  });
});

describe('userInitials', () => {
  it.each([
    ['tom cat hat', 'TC'],
    ['User', 'U'],
    [' bob', 'B'],
    ['ana  maria', 'A'],
    ['😺 purr', '😺P'],
    ['👩‍💻 dev', '👩D'],
    ['éclair', 'É'],
    ['', ''],
  ])('%j → %j', (name, expected) => {
    expect(userInitials(name)).toBe(expected);
  });

  it('never cuts a character outside the basic plane in half', () => {
    const first = userInitials('𝒜lice 𝒷ob');
    expect(first).toBe('𝒜𝒷');
    expect([...first]).toHaveLength(2);
  });
});

describe('sidebar cookie', () => {
  it.each([
    ['', true, true],
    ['', false, false],
    ['sidebar_state=true', false, true],
    ['sidebar_state=false', true, false],
    ['a=1; sidebar_state=true; b=2', false, true],
    ['sidebar_state=TRUE', true, false],
    ['sidebar_state=true1', true, false],
    ['sidebar_state=', true, false],
    ['sidebar_state', true, false],
    ['sidebar_state=%74rue', true, false],
    ['xsidebar_state=false', true, true],
    ['sidebar_state=false; sidebar_state=true', true, false],
    ['sidebar_state=true;sidebar_state=false', false, false],
  ])('%j with default %s → open %s', (cookies, fallback, open) => {
    expect(readSidebarCookie(cookies, fallback)).toBe(open);
  });

  it('is written for the whole site for a week', () => {
    expect(sidebarCookie(true)).toBe('sidebar_state=true; path=/; max-age=604800');
    expect(sidebarCookie(false)).toBe('sidebar_state=false; path=/; max-age=604800');
  });
});
