import { Button, Modal } from '@/kit';
import type { Cat } from '@/core/api';
import { shortText } from '@/core/i18n';
import { useT } from '@/core/i18n/useLanguage';

export interface PurchaseConfirmDialogProps {
  cat: Cat | null;
  pending: boolean;
  onConfirm(): void;
  onClose(): void;
}

/** Confirms adding a market cat to the backpack; stays open when the purchase fails. */
export function PurchaseConfirmDialog({ cat, pending, onConfirm, onClose }: PurchaseConfirmDialogProps) {
  const t = useT();
  const close = () => {
    if (!pending) onClose();
  };
  return (
    <Modal
      open={cat !== null}
      width={400}
      title={t('confirmPurchaseTitle')}
      onClose={close}
      footer={
        <>
          <Button disabled={pending} onClick={close}>
            {t('cancel')}
          </Button>
          <Button type="primary" loading={pending} onClick={onConfirm}>
            {t('purchaseCat')}
          </Button>
        </>
      }
    >
      <p style={{ margin: 0, lineHeight: 1.5 }}>{t('confirmPurchaseBody')}</p>
      {cat?.name ? <p style={{ margin: '12px 0 0', fontWeight: 700 }}>{shortText(cat.name)}</p> : null}
    </Modal>
  );
}
