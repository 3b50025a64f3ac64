// The settings and admin forms' schemas, the user rows and the paged user list: what a user typed
// or what the server answered → what the page shows or sends.
import { describe, expect, it } from 'vitest';
import { readAllUsers } from '@/core/api/userList';
import { changedProfileFields } from '@/console/settings/ProfileSection';
import { userUpdateBody } from '@/console/users/EditUserDialog';
import { clampPageIndex, pageIndexForSize, userRows } from '@/console/users/rows';
import { addUserSchema, editUserSchema, passwordSchema, profileSchema } from '@/console/common/schemas';

/** Each failing field's first message, as a row shows it. */
function firstMessages(schema: { safeParse: (v: unknown) => { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } } }, values: unknown) {
  const result = schema.safeParse(values);
  const out: Record<string, string> = {};
  for (const issue of result.error?.issues ?? []) {
    const key = String(issue.path[0]);
    out[key] ??= issue.message;
  }
  return out;
}

const name30 = 'x'.repeat(30);
const good = { email: 'a@b.co' };

describe('profile form', () => {
  it.each([
    ['30 characters pass', { ...good, full_name: name30 }, {}],
    ['31 characters', { ...good, full_name: `${name30}x` }, { full_name: 'Invalid input' }],
    ['no name at all', { ...good }, {}],
    ['an address without a dot', { email: 'a@b' }, { email: 'Invalid email address' }],
    ['an empty address', { email: '' }, { email: 'Invalid email address' }],
  ])('%s', (_n, values, expected) => expect(firstMessages(profileSchema, values)).toEqual(expected));

  it.each([
    ['only the address changed', { full_name: 'Ann', email: 'new@b.co' }, { email: 'new@b.co' }],
    ['nothing changed: an empty body', { full_name: 'Ann', email: 'a@b.co' }, {}],
    ['the name cleared', { full_name: '', email: 'a@b.co' }, { full_name: '' }],
  ])('%s', (_n, values, body) => expect(changedProfileFields(values, { full_name: 'Ann', email: 'a@b.co' })).toEqual(body));
});

describe('password form', () => {
  const ok = { current_password: 'old-password', new_password: 'new-password', confirm_password: 'new-password' };
  it.each([
    ['all empty', { current_password: '', new_password: '', confirm_password: '' }, { current_password: 'Password is required', new_password: 'Password is required', confirm_password: 'Password confirmation is required' }],
    ['seven characters', { ...ok, current_password: '1234567' }, { current_password: 'Password must be at least 8 characters' }],
    ['a different confirmation', { ...ok, confirm_password: 'other-password' }, { confirm_password: "The passwords don't match" }],
    ['everything right', ok, {}],
  ])('%s', (_n, values, expected) => expect(firstMessages(passwordSchema, values)).toEqual(expected));
});

describe('add-user form', () => {
  const ok = { email: 'd@b.co', full_name: '', password: 'password1', confirm_password: 'password1', is_superuser: false, is_active: false };
  it.each([
    ['everything right, inactive', ok, {}],
    ['"a@b"', { ...ok, email: 'a@b' }, { email: 'Invalid email address' }],
    ['no password', { ...ok, password: '', confirm_password: '' }, { password: 'Password is required', confirm_password: 'Please confirm your password' }],
    ['seven characters', { ...ok, password: '1234567', confirm_password: '1234567' }, { password: 'Password must be at least 8 characters' }],
    ['a different confirmation', { ...ok, confirm_password: 'password2' }, { confirm_password: "The passwords don't match" }],
  ])('%s', (_n, values, expected) => expect(firstMessages(addUserSchema, values)).toEqual(expected));
});

describe('edit-user form and its body', () => {
  const ok = { email: 'd@b.co', full_name: 'Dora', is_superuser: false, is_active: true };
  it.each([
    ['no password', ok, {}],
    ['an empty password', { ...ok, password: '', confirm_password: '' }, {}],
    ['"abc"', { ...ok, password: 'abc', confirm_password: 'abc' }, { password: 'Password must be at least 8 characters' }],
    ['a typed password unconfirmed', { ...ok, password: 'password1' }, { confirm_password: "The passwords don't match" }],
    ['"a@b"', { ...ok, email: 'a@b' }, { email: 'Invalid email address' }],
  ])('%s', (_n, values, expected) => expect(firstMessages(editUserSchema, values)).toEqual(expected));

  it.each([
    ['both password fields empty', { ...ok, password: '', confirm_password: '' }, ok],
    ['a new password', { ...ok, password: 'password1', confirm_password: 'password1' }, { ...ok, password: 'password1' }],
  ])('%s', (_n, values, body) => expect(userUpdateBody(values)).toEqual(body));
});

describe('user rows', () => {
  it('never "undefined": odd records become text, flags other than true are off, no id no actions', () => {
    const rows = userRows([{ id: 'me', email: 'a@b.co', full_name: 'A', is_superuser: true, is_active: true }, { id: 7, full_name: 42, is_superuser: 'yes', is_active: 1 }, null, { id: 'x', email: 'x@b.co', full_name: '' }], 'me');
    expect(rows.map((r) => [r.id, r.email, r.full_name, r.is_superuser, r.is_active, r.isCurrentUser, r.canAct])).toEqual([
      ['me', 'a@b.co', 'A', true, true, true, false],
      [null, '', null, false, false, false, false],
      [null, '', null, false, false, false, false],
      ['x', 'x@b.co', null, false, false, false, true],
    ]);
  });

  it('no actions on any row while the own id is unknown', () => {
    expect(userRows([{ id: 'a' }, { id: 'b' }], undefined).some((r) => r.canAct || r.isCurrentUser)).toBe(false);
  });

  it.each([
    ['page 2 of size 10 to size 5', 1, 10, 5, 2],
    ['page 3 of size 5 to size 10', 2, 5, 10, 1],
    ['page 5 of size 10 to size 50', 4, 10, 50, 0],
  ])('a new size keeps the first row: %s', (_n, index, oldSize, newSize, expected) => expect(pageIndexForSize(index, oldSize, newSize)).toBe(expected));

  it.each([
    ['still in range', 1, 11, 10, 1],
    ['the list shrank under page 2', 1, 10, 10, 0],
    ['an empty list', 3, 0, 10, 0],
  ])('page past the end: %s', (_n, index, rows, size, expected) => expect(clampPageIndex(index, rows, size)).toBe(expected));
});

describe('every account in pages of 100', () => {
  const user = (i: number) => ({ id: `u${i}` });
  const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => user(from + i));
  async function collect(answers: Record<number, unknown>) {
    const asked: number[] = [];
    const pages: unknown[][] = [];
    for await (const page of readAllUsers(async (skip) => {
      asked.push(skip);
      if (!(skip in answers)) throw new Error(`unexpected skip ${skip}`);
      return answers[skip];
    })) pages.push(page);
    return { asked, ids: pages.flat().map((u) => (u as { id: string }).id), firstPage: pages[0]?.length };
  }

  it.each([
    ['one short page', { 0: { data: range(0, 4), count: 4 } }, [0], 4],
    ['150 accounts', { 0: { data: range(0, 100), count: 150 }, 100: { data: range(100, 150), count: 150 } }, [0, 100], 150],
    ['exactly 100: stops at the count', { 0: { data: range(0, 100), count: 100 } }, [0], 100],
    ['a page without a new id ends it', { 0: { data: range(0, 100), count: 500 }, 100: { data: range(0, 100), count: 500 } }, [0, 100], 100],
    ['duplicates across pages dropped', { 0: { data: range(0, 100), count: 200 }, 100: { data: range(50, 150), count: 200 }, 200: { data: [], count: 200 } }, [0, 100, 200], 150],
  ])('%s', async (_n, answers, asked, total) => {
    const result = await collect(answers);
    expect(result.asked).toEqual(asked);
    expect(result.ids.length).toBe(total);
    expect(new Set(result.ids).size).toBe(total);
  });

  it.each([
    ['no data array', { count: 3 }],
    ['null', null],
    ['a list', []],
  ])('an answer with %s fails the list', async (_n, answer) => {
    await expect(collect({ 0: answer })).rejects.toThrow();
  });
});
