import { passwordsMatch } from '@/core/forms/accountRules';
import { invalidEmail, mismatch, optionalPasswordField, passwordField, z } from '../forms';

export const profileSchema = z.object({
  full_name: z.string().max(30).optional(),
  email: z.email(invalidEmail),
});
export type ProfileValues = z.infer<typeof profileSchema>;

// The mismatch check runs even when a field rule failed; each row shows its first message.
export const passwordSchema = z
  .object({
    current_password: passwordField(),
    new_password: passwordField(),
    confirm_password: z.string().min(1, { message: 'Password confirmation is required' }),
  })
  .refine((v) => passwordsMatch(v.new_password, v.confirm_password), mismatch);
export type PasswordValues = z.infer<typeof passwordSchema>;

export const addUserSchema = z
  .object({
    email: z.email(invalidEmail),
    full_name: z.string().optional(),
    password: passwordField(),
    confirm_password: z.string().min(1, { message: 'Please confirm your password' }),
    is_superuser: z.boolean(),
    is_active: z.boolean(),
  })
  .refine((v) => passwordsMatch(v.password, v.confirm_password), mismatch);
export type AddUserValues = z.infer<typeof addUserSchema>;

export const editUserSchema = z
  .object({
    email: z.email(invalidEmail),
    full_name: z.string().optional(),
    password: optionalPasswordField(),
    confirm_password: z.string().optional(),
    is_superuser: z.boolean().optional(),
    is_active: z.boolean().optional(),
  })
  // Only a typed password has to be confirmed.
  .refine((v) => !v.password || passwordsMatch(v.password, v.confirm_password), mismatch);
export type EditUserValues = z.infer<typeof editUserSchema>;
