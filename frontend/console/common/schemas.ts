import { z } from '../forms';

const invalidEmail = { message: 'Invalid email address' };
const passwordRules = (field: z.ZodString) =>
  field.min(1, { message: 'Password is required' }).min(8, { message: 'Password must be at least 8 characters' });
const mismatch = { message: "The passwords don't match", path: ['confirm_password'], when: () => true };

export const profileSchema = z.object({
  full_name: z.string().max(30).optional(),
  email: z.email(invalidEmail),
});
export type ProfileValues = z.infer<typeof profileSchema>;

// The mismatch check runs even when a field rule failed; each row shows its first message.
export const passwordSchema = z
  .object({
    current_password: passwordRules(z.string()),
    new_password: passwordRules(z.string()),
    confirm_password: z.string().min(1, { message: 'Password confirmation is required' }),
  })
  .refine((v) => v.new_password === v.confirm_password, mismatch);
export type PasswordValues = z.infer<typeof passwordSchema>;

export const addUserSchema = z
  .object({
    email: z.email(invalidEmail),
    full_name: z.string().optional(),
    password: passwordRules(z.string()),
    confirm_password: z.string().min(1, { message: 'Please confirm your password' }),
    is_superuser: z.boolean(),
    is_active: z.boolean(),
  })
  .refine((v) => v.password === v.confirm_password, mismatch);
export type AddUserValues = z.infer<typeof addUserSchema>;

export const editUserSchema = z
  .object({
    email: z.email(invalidEmail),
    full_name: z.string().optional(),
    password: z
      .string()
      .refine((v) => v === '' || v.length >= 8, { message: 'Password must be at least 8 characters' })
      .optional(),
    confirm_password: z.string().optional(),
    is_superuser: z.boolean().optional(),
    is_active: z.boolean().optional(),
  })
  // Only a typed password has to be confirmed.
  .refine((v) => !v.password || v.password === v.confirm_password, mismatch);
export type EditUserValues = z.infer<typeof editUserSchema>;
