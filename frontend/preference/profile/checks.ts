import { emailPattern, isLongEnoughPassword, passwordsMatch } from '@/core/forms/accountRules';
import type { TextKey } from '@/core/i18n';

export type LoginMode = 'login' | 'apply';

/** The field errors of the login panel, as text keys (drawn in the language of the moment). */
export interface LoginFieldErrors {
  email?: TextKey;
  password?: TextKey;
}

/**
 * The checks of each mode. Logging in does not judge the e-mail's form (the server does);
 * applying checks it but has no password. Blanks around a password count as characters.
 */
export function checkLoginFields(mode: LoginMode, email: string, password: string): LoginFieldErrors {
  const errors: LoginFieldErrors = {};
  const trimmed = email.trim();
  if (trimmed === '') errors.email = 'errEmailRequired';
  else if (mode === 'apply' && !emailPattern.test(trimmed)) errors.email = 'errEmailInvalid';
  if (mode === 'login') {
    if (password === '') errors.password = 'errPasswordRequired';
    else if (!isLongEnoughPassword(password)) errors.password = 'errPasswordShort';
  }
  return errors;
}

/** The password card's check: both passwords long enough first, then the confirmation. */
export function checkPasswordChange(current: string, next: string, confirm: string): TextKey | undefined {
  if (!isLongEnoughPassword(current) || !isLongEnoughPassword(next)) return 'errPasswordShort';
  if (!passwordsMatch(next, confirm)) return 'errPasswordMismatch';
  return undefined;
}
