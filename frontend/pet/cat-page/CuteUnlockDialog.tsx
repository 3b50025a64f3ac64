// The dialog that offers the paid cute animation: its cost and the five styles.

import { Button, Modal, Radio } from '@/kit';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { cuteStyleOptions } from '@/core/desktop';
import { SpendText } from '@/core/components/SpendText';

const readableText = '#725d42';

export interface CuteUnlockDialogProps {
  open: boolean;
  sending: boolean;
  cost: number;
  style: string;
  onStyle(style: string): void;
  onClose(): void;
  onConfirm(): void;
  /** Page pixels kept free above the dialog, where the window's notices stand. */
  insetTop?: number;
}

export function CuteUnlockDialog({
  open,
  sending,
  cost,
  style,
  onStyle,
  onClose,
  onConfirm,
  insetTop = 0,
}: CuteUnlockDialogProps) {
  const language = useLanguage();
  const t = useT();
  return (
    <Modal
      open={open}
      title={t('unlockCute')}
      width={360}
      // The window round the dialog shows the desktop: nothing but the dialog covers it.
      maskStyle={{ background: 'transparent', paddingTop: insetTop }}
      onClose={() => {
        if (!sending) onClose();
      }}
      footer={
        <>
          <Button disabled={sending} onClick={onClose}>
            {t('cancel')}
          </Button>
          <Button type="primary" loading={sending} onClick={onConfirm}>
            {t('confirmSpendCredits')}
          </Button>
        </>
      }
    >
      {/* The kit's body colour is too faint on its panel for text this small (under 4.5:1): its title colour. */}
      <div style={{ display: 'flex', flexDirection: 'column', gap: 14, color: readableText }}>
        <SpendText textKey="confirmCuteGifSpend" cost={cost} />
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <span style={{ fontWeight: 700, fontSize: 13 }}>{t('cuteStyleLabel')}</span>
          <Radio
            size="small"
            value={style}
            options={cuteStyleOptions(language, t)}
            onChange={(value) => onStyle(String(value))}
          />
        </div>
      </div>
    </Modal>
  );
}
