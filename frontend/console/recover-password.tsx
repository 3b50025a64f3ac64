import { useRef } from 'react';
import { FormProvider, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { LoginService, showApiError } from '@/core/api';
import { useToastNotice } from '@/core/toast';
import { ConsoleInput, FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage, LoadingButton } from './forms';
import { recoverPasswordSchema, type RecoverPasswordValues } from './forms/schemas';
import { AuthLayout } from './layout/AuthLayout';
import { RememberLogIn } from './layout/RememberLogIn';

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
    <AuthLayout>
      <FormProvider {...form}>
        <form onSubmit={submit} className="flex flex-col gap-6">
          <h1 className="text-center text-2xl font-bold">Password Recovery</h1>
          <div className="grid gap-4">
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
            <LoadingButton type="submit" className="w-full" loading={form.formState.isSubmitting}>
              Continue
            </LoadingButton>
          </div>
          <RememberLogIn />
        </form>
      </FormProvider>
    </AuthLayout>
  );
}

export const component = RecoverPasswordPage;
