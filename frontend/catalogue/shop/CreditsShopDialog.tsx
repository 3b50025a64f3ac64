import type { CSSProperties } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { CreditsService, showApiError, creditsQuery, hasToken, refresh, refreshPlans, type PaymentReply } from '@/core/api';
import { useSingleFlight } from '@/core/forms/useSingleFlight';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { useToastNotice } from '@/core/toast';
import { Button, Card, Modal } from '@/kit';
import { creditsFigures, packageLabel } from './creditsFigures';

export interface CreditsShopDialogProps {
  open: boolean;
  token: string | null;
  onClose: () => void;
  /** Called after a payment and its refreshes, before the dialog closes. */
  onPaid?: () => void;
  /** The create-cat dialog asks for the buy-once offer to stand out. */
  emphasizeBuyOnce?: boolean;
}

type Payment = 'buyOnce' | 'recharge';

const column: CSSProperties = { display: 'flex', flexDirection: 'column', gap: 12 };
const costLine: CSSProperties = { fontSize: 12, opacity: 0.85 };

/** The answer's own text counts only when it is a non-empty text. */
const answerMessage = (answer: unknown): string | undefined => {
  const message = typeof answer === 'object' && answer !== null ? (answer as PaymentReply).message : undefined;
  return typeof message === 'string' && message !== '' ? message : undefined;
};

/** Tops credits up by the server's simulated payments: buy once, or a recharge package. */
export function CreditsShopDialog({ open, token, onClose, onPaid, emphasizeBuyOnce = false }: CreditsShopDialogProps) {
  const lang = useLanguage();
  const t = useT();
  const queryClient = useQueryClient();
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const summary = useQuery({ ...creditsQuery(token), enabled: hasToken(token) && open });
  const figures = creditsFigures(summary.data);
  const payment = useSingleFlight<Payment>();
  const busy = payment.pending !== null;

  // Sent straight to the server: a refusal is a toast and the dialog stays open.
  const pay = (kind: Payment, send: () => Promise<PaymentReply>) =>
    payment.run(kind, async () => {
      let answer: PaymentReply;
      try {
        answer = await send();
      } catch (error) {
        showApiError(showErrorToast, error);
        return;
      }
      showSuccessToast(answerMessage(answer) ?? t('creditsPayOk'));
      await refresh(queryClient, refreshPlans.afterPayment(token));
      onPaid?.();
      onClose();
    });

  // Cancel, Escape and the mask are ignored while a payment runs.
  const close = () => {
    if (!payment.isRunning()) onClose();
  };

  return (
    <Modal
      open={open}
      title={t('creditsShopTitle')}
      width={420}
      onClose={close}
      footer={
        <Button disabled={busy} onClick={close}>
          {t('cancel')}
        </Button>
      }
    >
      <div style={column}>
        <div style={{ fontSize: 13, lineHeight: 1.6, opacity: 0.9 }}>{t('creditsShopHint')}</div>
        <Card color="app-teal">
          <div style={{ fontWeight: 800 }}>
            {t('creditsBalance')}: {figures.balance}
          </div>
          <div style={{ ...costLine, marginTop: 4 }}>
            {t('creditsGenerateCost')}: {figures.imageCost}
          </div>
          <div style={{ ...costLine, marginTop: 2 }}>
            {t('creditsGifCost')}: {figures.gifCost}
          </div>
        </Card>
        <Card pattern={emphasizeBuyOnce ? 'app-yellow' : 'none'} data-testid="shop-buy-once">
          <div style={{ fontWeight: 800, marginBottom: 6 }}>{t('creditsBuyOnce')}</div>
          <div style={{ ...costLine, marginBottom: 10 }}>
            ¥{figures.buyOncePrice} → +{figures.gifCost} {t('creditsUnit')}
          </div>
          <Button
            type="primary"
            block
            loading={payment.pending === 'buyOnce'}
            disabled={busy}
            onClick={() => void pay('buyOnce', () => CreditsService.fakeBuyOnce())}
          >
            {t('creditsFakePay')} ¥{figures.buyOncePrice}
          </Button>
        </Card>
        <div style={{ fontWeight: 800 }}>{t('creditsRecharge')}</div>
        {figures.packages.map((pack) => (
          <Card key={pack.id} data-testid="shop-package">
            <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 10 }}>
              <div>
                <div style={{ fontWeight: 700 }}>{packageLabel(pack, lang)}</div>
                <div style={{ fontSize: 12, opacity: 0.8, marginTop: 2 }}>
                  +{pack.credits} {t('creditsUnit')}
                </div>
              </div>
              <Button
                type="primary"
                size="small"
                loading={payment.pending === 'recharge'}
                disabled={busy}
                onClick={() =>
                  void pay('recharge', () => CreditsService.fakeRecharge({ requestBody: { package_id: pack.id } }))
                }
              >
                {t('creditsFakePay')} ¥{pack.price_cny}
              </Button>
            </div>
          </Card>
        ))}
      </div>
    </Modal>
  );
}
