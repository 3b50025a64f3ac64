import { useState, type FormEvent } from 'react';
import { FieldError, FieldLabel, PasswordField, TextLink } from '@/core/components';
import { AuthCard } from './ui';
import { useSingleFlight } from '@/core/forms';
import { useAccountSession } from '@/core/session';
import { Button } from '@/kit/button/Button';
import { Input } from '@/kit/input/Input';
import { checkLogin, type LoginErrors } from './accountChecks';

export function LoginPage() {
  const { loginMutation } = useAccountSession();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [errors, setErrors] = useState<LoginErrors>({});
  // The mutation's pending flag shows only after a draw: a second submit in the same tick
  // (double click, repeated Enter) must already find the login taken.
  const login = useSingleFlight();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (login.isRunning() || loginMutation.isPending) return;
    const found = checkLogin(email, password);
    setErrors(found);
    if (found.email || found.password) return;
    await login.run(true, () =>
      loginMutation.mutateAsync({ username: email.trim(), password }).catch(() => {
        // the session hook has shown the server's text
      }),
    );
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
        <div>
          <FieldLabel>邮箱</FieldLabel>
          <Input shadow type="email" data-testid="email-input" placeholder="you@example.com" value={email} onChange={(e) => setEmail(e.target.value)} />
          <FieldError message={errors.email} />
        </div>
        <div>
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 8, marginBottom: 6 }}>
            <span style={{ fontSize: 13, fontWeight: 700 }}>密码</span>
            <TextLink to="/recover-password">忘记密码？</TextLink>
          </div>
          <PasswordField testId="password-input" placeholder="密码" value={password} onChange={setPassword} error={errors.password} />
        </div>
        <Button type="primary" htmlType="submit" block loading={loginMutation.isPending}>
          登录
        </Button>
      </form>
    </AuthCard>
  );
}

export const component = LoginPage;
