// PLACEHOLDER of the account-application page of "/signup" (part of the main script) until the
// account pages land: the real page's landmarks ("email-input", the "提交申请" button) and its
// submission, with the success toast and the error toast.
import { useState, type FormEvent } from 'react';
import { SupportService, showApiError } from '@/core/api';
import { AuthCard, FieldError, FieldLabel } from '@/core/components';
import { useToastNotice } from '@/core/toast';

export function AccountApplyPage() {
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const [email, setEmail] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const trimmed = email.trim();
    if (trimmed === '') return setError('请输入邮箱');
    setError('');
    setBusy(true);
    try {
      await SupportService.applyForAccount({ requestBody: { email: trimmed } });
      showSuccessToast('申请已提交，我们会尽快联系你');
      setEmail('');
    } catch (failure) {
      showApiError(showErrorToast, failure);
    } finally {
      setBusy(false);
    }
  };
  return (
    <AuthCard title="申请账号">
      <form onSubmit={submit} style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
        <div>
          <FieldLabel>邮箱</FieldLabel>
          <input type="email" data-testid="email-input" value={email} onChange={(e) => setEmail(e.target.value)} />
          <FieldError message={error} />
        </div>
        <button type="submit">提交申请</button>
      </form>
    </AuthCard>
  );
}
