import type { FormEvent } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { PasswordField, TextLink } from '@/core/components';
import { useSingleFlight } from '@/core/forms';
import { useAccountSession } from '@/core/session';
import { Button } from '@/kit/button/Button';
import { AccountEmailField } from './AccountEmailField';
import { loginSchema, type LoginValues } from './accountChecks';
import { FormField } from './forms/FormField';
import { AuthCard } from './ui';

export function LoginPage() {
  const { loginMutation } = useAccountSession();
  // The messages change only when the form is sent, and the focus stays where the user put it.
  const form = useForm<LoginValues>({
    resolver: zodResolver(loginSchema),
    mode: 'onSubmit',
    reValidateMode: 'onSubmit',
    shouldFocusError: false,
    defaultValues: { email: '', password: '' },
  });
  // The mutation's pending flag shows only after a draw: a second submit in the same tick
  // (double click, repeated Enter) must already find the login taken.
  const login = useSingleFlight();

  const send = form.handleSubmit(({ email, password }) =>
    login.run(true, () =>
      loginMutation.mutateAsync({ username: email.trim(), password }).catch(() => {
        // the session hook has shown the server's text
      }),
    ),
  );
  // While a login is in flight a submission does nothing at all, not even the checks.
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (login.isRunning() || loginMutation.isPending) return;
    void send(event);
  };

  return (
    <AuthCard
      title="登录"
      footer={
        <>
          还没有账号？ <TextLink to="/signup">申请账号</TextLink>
        </>
      }
    >
      <form onSubmit={submit} style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
        <AccountEmailField control={form.control} name="email" />
        <FormField
          control={form.control}
          name="password"
          render={({ field, fieldState }) => (
            <div>
              <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 8, marginBottom: 6 }}>
                <span style={{ fontSize: 13, fontWeight: 700 }}>密码</span>
                <TextLink to="/recover-password">忘记密码？</TextLink>
              </div>
              <PasswordField testId="password-input" placeholder="密码" value={field.value} onChange={field.onChange} error={fieldState.error?.message} />
            </div>
          )}
        />
        <Button type="primary" htmlType="submit" block loading={loginMutation.isPending}>
          登录
        </Button>
      </form>
    </AuthCard>
  );
}

export const component = LoginPage;
