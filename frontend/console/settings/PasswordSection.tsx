import { FormProvider, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { UsersService, type UpdatePassword } from '@/core/api';
import { LoadingButton, PasswordFields, useRecheckOnChange } from '../forms';
import { useConsoleAction, passwordSchema, type PasswordValues } from '../common';

const FIELDS = [
  { name: 'current_password', label: 'Current Password', testId: 'current-password-input' },
  { name: 'new_password', label: 'New Password', testId: 'new-password-input' },
  { name: 'confirm_password', label: 'Confirm Password', testId: 'confirm-password-input' },
] as const;

const EMPTY: PasswordValues = { current_password: '', new_password: '', confirm_password: '' };

export function PasswordSection() {
  const form = useForm<PasswordValues>({
    resolver: zodResolver(passwordSchema),
    mode: 'onSubmit',
    reValidateMode: 'onChange',
    defaultValues: EMPTY,
  });
  useRecheckOnChange(form, 'new_password', 'confirm_password');
  const action = useConsoleAction({
    send: (body: UpdatePassword) => UsersService.updatePasswordMe({ requestBody: body }),
    done: 'Password updated successfully',
    onSuccess: () => form.reset(EMPTY),
  });
  const submit = form.handleSubmit((values) => action.run(values));

  return (
    <div className="max-w-md">
      <h3 className="text-lg font-semibold py-4">Change Password</h3>
      <FormProvider {...form}>
      <form onSubmit={submit} className="flex flex-col gap-4">
        <PasswordFields control={form.control} fields={FIELDS} placeholder="••••••••" />
        <LoadingButton type="submit" loading={action.pending} className="self-start">
          Update Password
        </LoadingButton>
      </form>
      </FormProvider>
    </div>
  );
}
