import { useRef } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useMutation } from '@tanstack/react-query';
import { UsersService, showApiError, type UpdatePassword } from '@/core/api';
import { useToastNotice } from '@/core/toast';
import { FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage, LoadingButton, PasswordInput } from '../forms';
import { passwordSchema, type PasswordValues } from '../users/schemas';

const FIELDS = [
  { name: 'current_password', label: 'Current Password', testId: 'current-password-input' },
  { name: 'new_password', label: 'New Password', testId: 'new-password-input' },
  { name: 'confirm_password', label: 'Confirm Password', testId: 'confirm-password-input' },
] as const;

const EMPTY: PasswordValues = { current_password: '', new_password: '', confirm_password: '' };

export function PasswordSection() {
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const form = useForm<PasswordValues>({
    resolver: zodResolver(passwordSchema),
    mode: 'onSubmit',
    reValidateMode: 'onChange',
    defaultValues: EMPTY,
  });
  const inFlight = useRef(false);
  const mutation = useMutation({
    mutationFn: (body: UpdatePassword) => UsersService.updatePasswordMe({ requestBody: body }),
  });

  const submit = form.handleSubmit(async (values) => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      await mutation.mutateAsync(values);
      showSuccessToast('Password updated successfully');
      form.reset(EMPTY);
    } catch (error) {
      showApiError(showErrorToast, error);
    } finally {
      inFlight.current = false;
    }
  });

  return (
    <div className="max-w-md">
      <h3 className="text-lg font-semibold py-4">Change Password</h3>
      <form onSubmit={submit} className="flex flex-col gap-4">
        {FIELDS.map(({ name, label, testId }) => (
          <FormField
            key={name}
            control={form.control}
            name={name}
            render={({ field, fieldState }) => (
              <FormRow>
                <FormRowLabel>{label}</FormRowLabel>
                <FormRowControl>
                  <PasswordInput data-testid={testId} placeholder="••••••••" error={fieldState.error} {...field} />
                </FormRowControl>
                <FormRowMessage />
              </FormRow>
            )}
          />
        ))}
        <LoadingButton type="submit" loading={mutation.isPending} className="self-start">
          Update Password
        </LoadingButton>
      </form>
    </div>
  );
}
