import { useEffect, useState } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { getRouteApi, useNavigate } from '@tanstack/react-router';
import { LoginService, showApiError } from '@/core/api';
import { useSingleFlight } from '@/core/forms';
import { useToastNotice } from '@/core/toast';
import { PasswordFields, useRecheckOnChange } from './forms';
import { resetPasswordSchema, type ResetPasswordValues } from './forms/schemas';
import { AuthForm } from './layout/AuthForm';

const route = getRouteApi('/reset-password');

const FIELDS = [
  { name: 'new_password', label: 'New Password', testId: 'new-password-input' },
  { name: 'confirm_password', label: 'Confirm Password', testId: 'confirm-password-input' },
] as const;

/**
 * Takes the token out of the address and the history entry. Written past the router on purpose:
 * the router would read the address again and, finding no token, send the visitor to "/login".
 */
function dropTokenFromAddress(): void {
  const url = new URL(window.location.href);
  if (!url.searchParams.has('token')) return;
  url.searchParams.delete('token');
  History.prototype.replaceState.call(window.history, window.history.state, '', `${url.pathname}${url.search}${url.hash}`);
}

export function ResetPasswordPage() {
  const { token: addressToken } = route.useSearch();
  // Read once and kept in the page: the address no longer holds it.
  const [token] = useState(addressToken);
  useEffect(dropTokenFromAddress, []);
  const navigate = useNavigate();
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const form = useForm<ResetPasswordValues>({
    resolver: zodResolver(resetPasswordSchema),
    mode: 'onBlur',
    reValidateMode: 'onChange',
    criteriaMode: 'all',
    defaultValues: { new_password: '', confirm_password: '' },
  });
  useRecheckOnChange(form, 'new_password', 'confirm_password');
  const reset = useSingleFlight();

  // The token goes into the request body and nowhere else: no title, toast or log line.
  const submit = form.handleSubmit(({ new_password }) =>
    reset.run(true, async () => {
      try {
        await LoginService.resetPassword({ requestBody: { new_password, token } });
        showSuccessToast('Password updated successfully');
        form.reset();
        await navigate({ to: '/login' });
      } catch (error) {
        showApiError(showErrorToast, error);
      }
    }),
  );

  return (
    <AuthForm form={form} title="Reset Password" submitLabel="Reset Password" onSubmit={submit}>
      <PasswordFields control={form.control} fields={FIELDS} />
    </AuthForm>
  );
}

export const component = ResetPasswordPage;
