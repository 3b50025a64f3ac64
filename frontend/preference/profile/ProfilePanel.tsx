import { useState, type CSSProperties } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { CreditsShopDialog, creditsFigures, useShopFlag } from '@/catalogue';
import { UsersService, showApiError, creditsQuery, refresh, refreshPlans, type User } from '@/core/api';
import { FieldError, FieldLabel, PasswordField } from '@/core/components';
import { useSingleFlight } from '@/core/forms/useSingleFlight';
import { shortText, type TextKey } from '@/core/i18n';
import { useT } from '@/core/i18n/useLanguage';
import { drawIfFits, undrawnStyle } from '@/kit/image/pictureSize';
import { useAccountSession } from '@/core/session';
import { useToastNotice } from '@/core/toast';
import { Button, Card, Input, Skeleton } from '@/kit';
import { checkPasswordChange } from './checks';
import { LoginPanel } from './LoginPanel';

const heading: CSSProperties = { fontWeight: 800, marginBottom: 12 };

/** The profile section: the login form for a guest, else the account, credits, name and password. */
export function ProfilePanel() {
  const { user, userLoading, token, logout } = useAccountSession();
  if (!token) return <LoginPanel />;
  if (userLoading || !user) {
    return (
      <div style={{ width: '100%', padding: '12px 0' }} data-testid="profile-loading">
        <Skeleton variant="paragraph" rows={4} />
      </div>
    );
  }
  return <AccountView token={token} user={user} onLogout={() => logout(false)} />;
}

interface AccountViewProps {
  token: string;
  user: User;
  onLogout: () => void;
}

// Its texts live as long as the view: leaving the section and coming back starts them again.
function AccountView({ token, user, onLogout }: AccountViewProps) {
  const t = useT();
  const { shopOpen, openShop, closeShop } = useShopFlag();
  const credits = useQuery(creditsQuery(token));
  const figures = creditsFigures(credits.data, user.credits);

  return (
    <div style={{ width: '100%', display: 'flex', flexDirection: 'column', gap: 14 }}>
      <Card color="app-yellow" data-testid="profile-account">
        <div style={{ display: 'flex', alignItems: 'center', gap: 14 }}>
          <img
            key={user.avatar ?? ''}
            src={user.avatar ?? undefined}
            alt={shortText(user.full_name || user.email)}
            style={{ width: 56, height: 56, borderRadius: 16, objectFit: 'cover', flexShrink: 0, ...undrawnStyle }}
            onLoad={drawIfFits}
          />
          <div>
            <div style={{ fontWeight: 800, fontSize: 16 }}>{shortText(user.full_name || t('unnamed'))}</div>
            <div style={{ fontSize: 12, marginTop: 4, opacity: 0.85 }}>{shortText(user.email)}</div>
            <div style={{ fontSize: 11, marginTop: 6, opacity: 0.75 }}>{t('avatarLocked')}</div>
          </div>
        </div>
      </Card>
      <Card color="app-teal" data-testid="profile-credits">
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 12 }}>
          <div>
            <div style={{ fontWeight: 800 }}>
              {t('creditsBalance')}: {figures.balance}
            </div>
            <div style={{ fontSize: 12, marginTop: 4, opacity: 0.85 }}>
              {t('creditsGenerateCost')}: {figures.imageCost} / {t('creditsGifCost')}: {figures.gifCost}
            </div>
          </div>
          <Button type="primary" size="small" onClick={openShop}>
            {t('creditsOpenShop')}
          </Button>
        </div>
      </Card>
      <NameCard fullName={user.full_name} />
      <PasswordCard />
      <Button type="dashed" danger onClick={onLogout}>
        {t('logout')}
      </Button>
      <CreditsShopDialog open={shopOpen} token={token} onClose={closeShop} />
    </div>
  );
}

/**
 * A change sent through the query client (a refused token ends the session), one at a time:
 * the guard holds from the click on, before the button has drawn its loading look.
 */
function useGuardedMutation<Variables>(send: (variables: Variables) => Promise<unknown>, onSuccess: () => void) {
  const { showErrorToast } = useToastNotice();
  const mutation = useMutation({
    mutationFn: send,
    onSuccess,
    onError: (error) => showApiError(showErrorToast, error),
  });
  const flight = useSingleFlight();
  const start = (variables: Variables) =>
    void flight.run(true, () => mutation.mutateAsync(variables).catch(() => undefined));
  return { busy: flight.pending !== null, isRunning: flight.isRunning, start };
}

function NameCard({ fullName }: { fullName: string | null }) {
  const t = useT();
  const queryClient = useQueryClient();
  const { showSuccessToast } = useToastNotice();
  const [name, setName] = useState(fullName ?? '');
  const [shownName, setShownName] = useState(fullName);
  const [error, setError] = useState<TextKey>();
  // The field follows the record whenever the saved name changes (after a save, or elsewhere).
  if (fullName !== shownName) {
    setShownName(fullName);
    setName(fullName ?? '');
  }
  const save = useGuardedMutation(
    (full_name: string) => UsersService.updateUserMe({ requestBody: { full_name } }),
    () => {
      showSuccessToast(t('profileSaved'));
      void refresh(queryClient, refreshPlans.afterProfileChange());
    },
  );
  const onSave = () => {
    if (save.isRunning()) return;
    const trimmed = name.trim();
    if (trimmed === '') {
      setError('errNameRequired');
      return;
    }
    setError(undefined);
    save.start(trimmed);
  };
  return (
    <Card data-testid="profile-name">
      <div style={heading}>{t('editFullName')}</div>
      <FieldLabel>{t('fullName')}</FieldLabel>
      <Input
        shadow
        aria-label={t('fullName')}
        data-testid="profile-name-input"
        value={name}
        onChange={(event) => setName(event.target.value)}
      />
      <FieldError message={error ? t(error) : undefined} />
      <Button type="primary" loading={save.busy} onClick={onSave} style={{ marginTop: 12 }}>
        {t('save')}
      </Button>
    </Card>
  );
}

function PasswordCard() {
  const t = useT();
  const { showSuccessToast } = useToastNotice();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState<TextKey>();
  const save = useGuardedMutation(
    (body: { current_password: string; new_password: string }) => UsersService.updatePasswordMe({ requestBody: body }),
    () => {
      showSuccessToast(t('passwordSaved'));
      setCurrent('');
      setNext('');
      setConfirm('');
      setError(undefined);
    },
  );
  const onSave = () => {
    if (save.isRunning()) return;
    const found = checkPasswordChange(current, next, confirm);
    setError(found);
    if (found) return;
    save.start({ current_password: current, new_password: next });
  };
  return (
    <Card data-testid="profile-password">
      <div style={heading}>{t('changePassword')}</div>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
        <div>
          <FieldLabel>{t('currentPassword')}</FieldLabel>
          <PasswordField value={current} onChange={setCurrent} placeholder={t('currentPassword')} testId="profile-current-password" />
        </div>
        <div>
          <FieldLabel>{t('newPassword')}</FieldLabel>
          <PasswordField value={next} onChange={setNext} placeholder={t('passwordPlaceholder')} testId="profile-new-password" />
        </div>
        <div>
          <FieldLabel>{t('confirmPassword')}</FieldLabel>
          <PasswordField
            value={confirm}
            onChange={setConfirm}
            placeholder={t('confirmPassword')}
            error={error ? t(error) : undefined}
            testId="profile-confirm-password"
          />
        </div>
        <Button type="primary" loading={save.busy} onClick={onSave}>
          {t('savePassword')}
        </Button>
      </div>
    </Card>
  );
}
