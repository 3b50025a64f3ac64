// The two paid orders of an own cat: a walk animation to put it on the desktop, and the cute
// animation in a chosen style. Both close when the order ends, whatever the outcome.

import type { ReactNode } from 'react';
import { Button, Modal, Radio } from '@/kit';
import { translate, type TextKey } from '@/core/i18n';
import { cuteStyleOptions, type CuteStyle } from '@/core/desktop';
import { SpendText } from './SpendText';

interface OrderFooterProps {
  lang: string;
  pending: boolean;
  onCancel(): void;
  onConfirm(): void;
}

function OrderFooter({ lang, pending, onCancel, onConfirm }: OrderFooterProps) {
  const t = (key: TextKey) => translate(lang, key);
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
  lang: string;
  open: boolean;
  cost: number;
  pending: boolean;
  onConfirm(): void;
  onClose(): void;
}

/** Width 360; Escape, the mask and Cancel do nothing while the order runs. */
function OrderModal({ lang, open, pending, onConfirm, onClose, title, children }: DesktopGifDialogProps & { title: TextKey; children: ReactNode }) {
  const close = () => {
    if (!pending) onClose();
  };
  return (
    <Modal
      open={open}
      width={360}
      title={translate(lang, title)}
      onClose={close}
      footer={<OrderFooter lang={lang} pending={pending} onCancel={close} onConfirm={onConfirm} />}
    >
      {children}
    </Modal>
  );
}

export function DesktopGifDialog(props: DesktopGifDialogProps) {
  return (
    <OrderModal {...props} title="setMainCat">
      <SpendText lang={props.lang} textKey="confirmDesktopGifSpend" cost={props.cost} />
    </OrderModal>
  );
}

export interface UnlockCuteDialogProps extends DesktopGifDialogProps {
  style: CuteStyle;
  onStyleChange(style: CuteStyle): void;
}

export function UnlockCuteDialog({ style, onStyleChange, ...props }: UnlockCuteDialogProps) {
  const { lang } = props;
  return (
    <OrderModal {...props} title="unlockCute">
      <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
        <SpendText lang={lang} textKey="confirmCuteGifSpend" cost={props.cost} />
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <span style={{ fontWeight: 700, fontSize: 13 }}>{translate(lang, 'cuteStyleLabel')}</span>
          <Radio
            size="small"
            value={style}
            options={cuteStyleOptions(lang, (key) => translate(lang, key))}
            onChange={(value) => onStyleChange(value as CuteStyle)}
          />
        </div>
      </div>
    </OrderModal>
  );
}
