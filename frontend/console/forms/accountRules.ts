// The console's wording of the account rules (fixed English messages); the rules themselves are
// core's, shared with the pet-styled pages and the preference window.
import { isLongEnoughPassword, minPasswordLength } from '@/core/forms/accountRules';
import { z } from './zod';

export const invalidEmail = { message: 'Invalid email address' };

const tooShort = { message: 'Password must be at least 8 characters' };

/** A password that must be given: empty first, then too short; a row shows the first. */
export const passwordField = () => z.string().min(1, { message: 'Password is required' }).min(minPasswordLength, tooShort);

/** A password that may stay empty (nothing is changed), else long enough. */
export const optionalPasswordField = () => z.string().refine((v) => v === '' || isLongEnoughPassword(v), tooShort).optional();

/**
 * The whole form's rule that the confirmation repeats the password (core's `passwordsMatch`), reported
 * on `confirm_password`. It runs even when a field rule failed, so an empty confirmation and a
 * mismatch are both known; the row shows the first.
 */
export const mismatch = { message: "The passwords don't match", path: ['confirm_password'], when: () => true };
