import { useAccountSession } from '@/core/session';
import { displayName } from './common';

export function DashboardPage() {
  const { user } = useAccountSession();
  return (
    <div data-testid="dashboard-page">
      <h1 className="text-2xl truncate max-w-sm">Hi, {displayName(user)}</h1>
      <p className="text-muted-foreground">Welcome back, nice to see you again!!!</p>
    </div>
  );
}

export const component = DashboardPage;
