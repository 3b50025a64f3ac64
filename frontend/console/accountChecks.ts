// The checks of the pet-styled account pages, before anything is sent.
import { emailPattern } from '@/core/forms/emailPattern';

export interface LoginErrors {
  email?: string;
  password?: string;
}

/** Both fields, every time: the address as typed, the password never trimmed. */
export function checkLogin(email: string, password: string): LoginErrors {
  const errors: LoginErrors = {};
  if (email.trim() === '') errors.email = '请输入邮箱';
  else if (!emailPattern.test(email)) errors.email = '邮箱格式不正确';
  if (password === '') errors.password = '请输入密码';
  else if (password.length < 8) errors.password = '密码至少 8 位';
  return errors;
}

/** The application tests the trimmed address; empty text means no problem. */
export function checkApplication(email: string): string {
  const trimmed = email.trim();
  if (trimmed === '') return '请输入邮箱';
  if (!emailPattern.test(trimmed)) return '邮箱格式不正确';
  return '';
}
