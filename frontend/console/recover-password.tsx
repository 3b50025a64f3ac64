import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { LoginService, showApiError } from '@/core/api';
import { useSingleFlight } from '@/core/forms';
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
  // Taken before the request starts: a second Enter in the same tick finds it taken.
  const recovery = useSingleFlight();

  const submit = form.handleSubmit(({ email }) =>
    recovery.run(true, async () => {
      try {
        await LoginService.recoverPassword({ email });
        showSuccessToast('Password recovery email sent successfully');
        form.reset();
      } catch (error) {
        showApiError(showErrorToast, error);
      }
    }),
  );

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
