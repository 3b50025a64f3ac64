import { passwordsMatch } from '@/core/forms/accountRules';
import { mismatch, passwordField } from './accountRules';
import { z } from './zod';

export const recoverPasswordSchema = z.object({
  email: z.email(),
});
export type RecoverPasswordValues = z.infer<typeof recoverPasswordSchema>;

export const resetPasswordSchema = z
  .object({
    new_password: passwordField(),
    confirm_password: z.string().min(1, { message: 'Password confirmation is required' }),
  })
  .refine((values) => passwordsMatch(values.new_password, values.confirm_password), mismatch);
export type ResetPasswordValues = z.infer<typeof resetPasswordSchema>;
