import { useRef, useState, type FormEvent } from 'react';
import { SupportService, showApiError } from '@/core/api';
import { FieldError, FieldLabel, TextLink } from '@/core/components';
import { AuthCard } from './ui';
import { useToastNotice } from '@/core/toast';
import { Button } from '@/kit/button/Button';
import { Input } from '@/kit/input/Input';
import { checkApplication } from './accountChecks';

/** "/signup": self sign-up is closed, a visitor leaves an address for review. */
export function AccountApplyPage() {
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const [email, setEmail] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const busyNow = useRef(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busyNow.current) return;
    const problem = checkApplication(email);
    setError(problem);
    if (problem) return;
    busyNow.current = true;
    setBusy(true);
    try {
      await SupportService.applyForAccount({ requestBody: { email: email.trim() } });
      showSuccessToast('申请已提交，我们会尽快联系你');
      setEmail('');
    } catch (failure) {
      showApiError(showErrorToast, failure);
    } finally {
      busyNow.current = false;
      setBusy(false);
    }
  };

  return (
    <AuthCard
      title="申请账号"
      footer={
        <>
          已有账号？ <TextLink to="/login">登录</TextLink>
        </>
      }
    >
      <form onSubmit={submit} style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
        <p style={{ margin: 0, fontSize: 13, lineHeight: 1.6, color: 'var(--animal-text-color-secondary)' }}>
          当前暂不开放自助注册。留下邮箱，我们审核后为你开通账号。
        </p>
        <div>
          <FieldLabel>邮箱</FieldLabel>
          <Input shadow type="email" data-testid="email-input" placeholder="you@example.com" value={email} onChange={(e) => setEmail(e.target.value)} />
          <FieldError message={error} />
        </div>
        <Button type="primary" htmlType="submit" block loading={busy}>
          提交申请
        </Button>
      </form>
    </AuthCard>
  );
}
