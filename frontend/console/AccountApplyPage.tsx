// PLACEHOLDER of the account-application page of "/signup" (part of the main script) until the
// account pages land.
import { AuthCard } from '@/core/components';

export function AccountApplyPage() {
  return (
    <AuthCard title="申请账号">
      <input type="email" data-testid="email-input" />
    </AuthCard>
  );
}
