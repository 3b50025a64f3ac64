import { useRef } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { LoginService, showApiError } from '@/core/api';
import { useToastNotice } from '@/core/toast';
import { ConsoleInput, FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage } from './forms';
import { recoverPasswordSchema, type RecoverPasswordValues } from './forms/schemas';
import { AuthForm } from './layout/AuthForm';

export function RecoverPasswordPage() {
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const form = useForm<RecoverPasswordValues>({
    resolver: zodResolver(recoverPasswordSchema),
    mode: 'onSubmit',
    reValidateMode: 'onChange',
    defaultValues: { email: '' },
  });
  // Set before the request starts: a second Enter in the same tick finds it taken.
  const inFlight = useRef(false);

  const submit = form.handleSubmit(async ({ email }) => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      await LoginService.recoverPassword({ email });
      showSuccessToast('Password recovery email sent successfully');
      form.reset();
    } catch (error) {
      showApiError(showErrorToast, error);
    } finally {
      inFlight.current = false;
    }
  });

  return (
    <AuthForm form={form} title="Password Recovery" submitLabel="Continue" onSubmit={submit}>
      <FormField
        control={form.control}
        name="email"
        render={({ field }) => (
          <FormRow>
            <FormRowLabel>Email</FormRowLabel>
            <FormRowControl>
              <ConsoleInput type="email" data-testid="email-input" placeholder="user@example.com" {...field} />
            </FormRowControl>
            <FormRowMessage />
          </FormRow>
        )}
      />
    </AuthForm>
  );
}

export const component = RecoverPasswordPage;
