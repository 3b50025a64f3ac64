import type { FormEventHandler, ReactNode } from 'react';
import { FormProvider, type FieldValues, type UseFormReturn } from 'react-hook-form';
import { Link } from '@tanstack/react-router';
import { LoadingButton } from '../forms';
import { AuthLayout } from './AuthLayout';

export interface AuthFormProps<T extends FieldValues> {
  form: UseFormReturn<T>;
  title: string;
  submitLabel: string;
  onSubmit: FormEventHandler<HTMLFormElement>;
  children?: ReactNode;
}

/** The recovery and reset pages' frame: heading, fields, the submit button and the way back. */
export function AuthForm<T extends FieldValues>({ form, title, submitLabel, onSubmit, children }: AuthFormProps<T>) {
  return (
    <AuthLayout>
      <FormProvider {...form}>
        <form onSubmit={onSubmit} className="flex flex-col gap-6">
          <h1 className="text-center text-2xl font-bold">{title}</h1>
          <div className="grid gap-4">
            {children}
            <LoadingButton type="submit" className="w-full" loading={form.formState.isSubmitting}>
              {submitLabel}
            </LoadingButton>
          </div>
          <div className="text-center text-sm">
            Remember your password?{' '}
            <Link to="/login" className="underline underline-offset-4">
              Log in
            </Link>
          </div>
        </form>
      </FormProvider>
    </AuthLayout>
  );
}
