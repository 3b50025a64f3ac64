// PLACEHOLDER route module of "/login" (its own lazy chunk) until the account pages land: the
// same landmarks as the real page (title, "email-input", "password-input", the "登录" button)
// and a working log-in through the session hook. Keep the export `component`.
import { useState, type FormEvent } from 'react';
import { AuthCard, FieldLabel, PasswordField } from '@/core/components';
import { useAccountSession } from '@/core/session';

function LoginPagePlaceholder() {
  const { loginMutation } = useAccountSession();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (loginMutation.isPending) return;
    loginMutation.mutate({ username: email.trim(), password });
  };
  return (
    <AuthCard title="登录">
      <form onSubmit={submit} style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
        <div>
          <FieldLabel>邮箱</FieldLabel>
          <input type="email" data-testid="email-input" value={email} onChange={(e) => setEmail(e.target.value)} />
        </div>
        <div>
          <FieldLabel>密码</FieldLabel>
          <PasswordField testId="password-input" placeholder="密码" value={password} onChange={setPassword} />
        </div>
        <button type="submit">登录</button>
      </form>
    </AuthCard>
  );
}

export const component = LoginPagePlaceholder;
