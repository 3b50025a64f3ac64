// The two paid orders of an own cat: a walk animation to put it on the desktop, and the cute
// animation in a chosen style. Both close when the order ends, whatever the outcome.

import type { ReactNode } from 'react';
import { Button, Modal, Radio } from '@/kit';
import type { TextKey } from '@/core/i18n';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { cuteStyleOptions, type CuteStyle } from '@/core/desktop';
import { SpendText } from '@/core/components/SpendText';

interface OrderFooterProps {
  pending: boolean;
  onCancel(): void;
  onConfirm(): void;
}

function OrderFooter({ pending, onCancel, onConfirm }: OrderFooterProps) {
  const t = useT();
  return (
    <>
      <Button disabled={pending} onClick={onCancel}>
        {t('cancel')}
      </Button>
      <Button type="primary" loading={pending} onClick={onConfirm}>
        {t('confirmSpendCredits')}
      </Button>
    </>
  );
}

export interface DesktopGifDialogProps {
  open: boolean;
  cost: number;
  pending: boolean;
  onConfirm(): void;
  onClose(): void;
}

/** Width 360; Escape, the mask and Cancel do nothing while the order runs. */
function OrderModal({ open, pending, onConfirm, onClose, title, children }: DesktopGifDialogProps & { title: TextKey; children: ReactNode }) {
  const t = useT();
  const close = () => {
    if (!pending) onClose();
  };
  return (
    <Modal
      open={open}
      width={360}
      title={t(title)}
      onClose={close}
      footer={<OrderFooter pending={pending} onCancel={close} onConfirm={onConfirm} />}
    >
      {children}
    </Modal>
  );
}

export function DesktopGifDialog(props: DesktopGifDialogProps) {
  return (
    <OrderModal {...props} title="setMainCat">
      <SpendText textKey="confirmDesktopGifSpend" cost={props.cost} />
    </OrderModal>
  );
}

export interface UnlockCuteDialogProps extends DesktopGifDialogProps {
  style: CuteStyle;
  onStyleChange(style: CuteStyle): void;
}

export function UnlockCuteDialog({ style, onStyleChange, ...props }: UnlockCuteDialogProps) {
  const lang = useLanguage();
  const t = useT();
  return (
    <OrderModal {...props} title="unlockCute">
      <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
        <SpendText textKey="confirmCuteGifSpend" cost={props.cost} />
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <span style={{ fontWeight: 700, fontSize: 13 }}>{t('cuteStyleLabel')}</span>
          <Radio
            size="small"
            value={style}
            options={cuteStyleOptions(lang, t)}
            onChange={(value) => onStyleChange(value as CuteStyle)}
          />
        </div>
      </div>
    </OrderModal>
  );
}
