import type { FormEvent } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { SupportService, showApiError } from '@/core/api';
import { TextLink } from '@/core/components';
import { useSingleFlight } from '@/core/forms';
import { useToastNotice } from '@/core/toast';
import { Button } from '@/kit/button/Button';
import { AccountEmailField } from './AccountEmailField';
import { applicationSchema, type ApplicationValues } from './accountChecks';
import { AuthCard } from './ui';

/** "/signup": self sign-up is closed, a visitor leaves an address for review. */
export function AccountApplyPage() {
  const { showSuccessToast, showErrorToast } = useToastNotice();
  // The message changes only when the form is sent, and the focus stays where the user put it.
  const form = useForm<ApplicationValues>({
    resolver: zodResolver(applicationSchema),
    mode: 'onSubmit',
    reValidateMode: 'onSubmit',
    shouldFocusError: false,
    defaultValues: { email: '' },
  });
  const application = useSingleFlight();

  const send = form.handleSubmit(({ email }) =>
    application.run(true, async () => {
      try {
        await SupportService.applyForAccount({ requestBody: { email: email.trim() } });
        showSuccessToast('申请已提交，我们会尽快联系你');
        form.setValue('email', '');
      } catch (failure) {
        showApiError(showErrorToast, failure);
      }
    }),
  );
  // While busy a submission does nothing at all, not even the check.
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (application.isRunning()) return;
    void send(event);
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
        <AccountEmailField control={form.control} name="email" />
        <Button type="primary" htmlType="submit" block loading={application.pending !== null}>
          提交申请
        </Button>
      </form>
    </AuthCard>
  );
}

export const component = AccountApplyPage;
