import { z } from './zod';

export const recoverPasswordSchema = z.object({
  email: z.email(),
});
export type RecoverPasswordValues = z.infer<typeof recoverPasswordSchema>;

export const resetPasswordSchema = z
  .object({
    new_password: z.string().min(1, { message: 'Password is required' }).min(8, { message: 'Password must be at least 8 characters' }),
    confirm_password: z.string().min(1, { message: 'Password confirmation is required' }),
  })
  // Runs even when a field rule failed, so an empty confirmation and a mismatch are both known;
  // the row shows the first.
  .refine((values) => values.new_password === values.confirm_password, {
    message: "The passwords don't match",
    path: ['confirm_password'],
    when: () => true,
  });
export type ResetPasswordValues = z.infer<typeof resetPasswordSchema>;
