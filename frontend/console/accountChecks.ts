// The checks of the pet-styled account pages, before anything is sent.
import { emailPattern, isLongEnoughPassword } from '@/core/forms/accountRules';
import { z } from './forms/zod';

// Each field stops at its first failed rule: one message per field.
const stop = { abort: true } as const;

/** Both fields, every time: the address as typed, the password never trimmed. */
export const loginSchema = z.object({
  email: z
    .string()
    .refine((email) => email.trim() !== '', { message: '请输入邮箱', ...stop })
    .refine((email) => emailPattern.test(email), { message: '邮箱格式不正确' }),
  password: z
    .string()
    .refine((password) => password !== '', { message: '请输入密码', ...stop })
    .refine(isLongEnoughPassword, { message: '密码至少 8 位' }),
});
export type LoginValues = z.infer<typeof loginSchema>;

/** The application tests the trimmed address. */
export const applicationSchema = z.object({
  email: z
    .string()
    .refine((email) => email.trim() !== '', { message: '请输入邮箱', ...stop })
    .refine((email) => emailPattern.test(email.trim()), { message: '邮箱格式不正确' }),
});
export type ApplicationValues = z.infer<typeof applicationSchema>;

export interface LoginErrors {
  email?: string;
  password?: string;
}

/** Each field's first message, as the form shows it. */
function firstMessages(result: { error?: { issues: ReadonlyArray<{ path: PropertyKey[]; message: string }> } }): Record<string, string> {
  const out: Record<string, string> = {};
  for (const issue of result.error?.issues ?? []) out[String(issue.path[0])] ??= issue.message;
  return out;
}

/** What a log-in submission shows under its fields. */
export function checkLogin(email: string, password: string): LoginErrors {
  return firstMessages(loginSchema.safeParse({ email, password }));
}

/** What an application submission shows under the address; empty text means no problem. */
export function checkApplication(email: string): string {
  return firstMessages(applicationSchema.safeParse({ email })).email ?? '';
}
