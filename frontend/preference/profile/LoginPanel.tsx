import { useState, type CSSProperties, type FormEvent } from 'react';
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { LoginService, SupportService, UsersService, showApiError, currentUserKey, readUser, refresh, refreshPlans } from '@/core/api';
import { FieldError, FieldLabel, PasswordField } from '@/core/components';
import { useSingleFlight } from '@/core/forms/useSingleFlight';
import { useT } from '@/core/i18n/useLanguage';
import { setAccessToken, tokenOfLoginAnswer } from '@/core/session';
import { useToastNotice } from '@/core/toast';
import { Button, Card, Input } from '@/kit';
import { checkLoginFields, type LoginFieldErrors, type LoginMode } from './checks';

const secondary = 'var(--animal-text-color-secondary)';

const linkButton: CSSProperties = {
  border: 'none',
  background: 'none',
  padding: 0,
  font: 'inherit',
  color: 'var(--animal-primary-color)',
  fontWeight: 700,
  cursor: 'pointer',
  textDecoration: 'underline',
};

/**
 * Direct calls, not through the query client: a 401 or 403 here is a toast, not the end of a
 * session. The token is stored first, so the section turns into the skeleton at once while
 * the user is read; a failure after that leaves the token for the session hook.
 */
async function logIn(queryClient: QueryClient, email: string, password: string): Promise<void> {
  const token = tokenOfLoginAnswer(await LoginService.loginAccessToken({ formData: { username: email.trim(), password } }));
  setAccessToken(token);
  const user = readUser(await UsersService.readUserMe());
  // An answer that is no user is left to the session hook, which reads it again.
  if (user) queryClient.setQueryData(currentUserKey(token), user);
  await refresh(queryClient, refreshPlans.afterLogin());
}

/** The guest's form in the profile section: log in, or apply for an account. */
export function LoginPanel() {
  const t = useT();
  const queryClient = useQueryClient();
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const [mode, setMode] = useState<LoginMode>('login');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [errors, setErrors] = useState<LoginFieldErrors>({});
  const submission = useSingleFlight();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (submission.isRunning()) return;
    const found = checkLoginFields(mode, email, password);
    setErrors(found);
    if (found.email || found.password) return;
    void submission.run(true, async () => {
      try {
        if (mode === 'login') {
          await logIn(queryClient, email, password);
          showSuccessToast(t('loginSuccess'));
        } else {
          await SupportService.applyForAccount({ requestBody: { email: email.trim() } });
          showSuccessToast(t('accountApplySuccess'));
          setMode('login');
        }
      } catch (error) {
        showApiError(showErrorToast, error);
      }
    });
  };

  const busy = submission.pending !== null;
  const errorText = (key: LoginFieldErrors[keyof LoginFieldErrors]) => (key ? t(key) : undefined);

  return (
    <Card style={{ width: '100%', boxSizing: 'border-box' }}>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 18, minHeight: 360, justifyContent: 'center' }}>
        <div>
          <div style={{ fontSize: 20, fontWeight: 800, marginBottom: 6 }}>
            {t(mode === 'login' ? 'loginTitle' : 'accountApplyTitle')}
          </div>
          <p style={{ margin: 0, fontSize: 13, lineHeight: 1.6, color: secondary }}>
            {t(mode === 'login' ? 'authHint' : 'accountApplyHint')}
          </p>
        </div>
        <form noValidate onSubmit={submit} style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
          <div>
            <FieldLabel>{t('email')}</FieldLabel>
            <Input
              shadow
              type="email"
              autoComplete="username"
              placeholder="you@example.com"
              aria-label={t('email')}
              data-testid="login-email-input"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
            <FieldError message={errorText(errors.email)} />
          </div>
          {mode === 'login' && (
            <div>
              <FieldLabel>{t('password')}</FieldLabel>
              <PasswordField
                value={password}
                onChange={setPassword}
                placeholder={t('passwordPlaceholder')}
                error={errorText(errors.password)}
                testId="login-password-input"
              />
            </div>
          )}
          <Button type="primary" htmlType="submit" block loading={busy}>
            {t(mode === 'login' ? 'login' : 'accountApplySubmit')}
          </Button>
        </form>
        <div style={{ textAlign: 'center', fontSize: 13, color: secondary }}>
          {mode === 'login' ? t('noAccount') : t('hasAccount')}{' '}
          <button type="button" style={linkButton} onClick={() => setMode(mode === 'login' ? 'apply' : 'login')}>
            {t(mode === 'login' ? 'accountApply' : 'login')}
          </button>
        </div>
      </div>
    </Card>
  );
}
