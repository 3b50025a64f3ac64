// Gives an own cat a new name. Enter submits, unless an input method is composing a word.

import type { KeyboardEvent } from 'react';
import { Button, Input, Modal } from '@/kit';
import { useT } from '@/core/i18n/useLanguage';
import type { RenameTarget } from './useCatDialogs';

export interface RenameCatDialogProps {
  target: RenameTarget | null;
  pending: boolean;
  onTextChange(text: string): void;
  onError(error: string): void;
  /** Sends the trimmed, non-empty name; the dialog closes on success. */
  onSubmit(name: string): void;
  onClose(): void;
}

export function RenameCatDialog({ target, pending, onTextChange, onError, onSubmit, onClose }: RenameCatDialogProps) {
  const t = useT();
  const submit = () => {
    if (!target || pending) return;
    const name = target.text.trim();
    if (name === '') {
      onError(t('errCatNameRequired'));
      return;
    }
    onError('');
    onSubmit(name);
  };
  const close = () => {
    if (!pending) onClose();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // The Chinese input method's Enter commits the word, it does not submit.
    if (event.key !== 'Enter' || event.nativeEvent.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    submit();
  };
  const error = target?.error ?? '';
  return (
    <Modal
      open={target !== null}
      width={360}
      title={t('renameCat')}
      onClose={close}
      footer={
        <>
          <Button disabled={pending} onClick={onClose}>
            {t('cancel')}
          </Button>
          <Button type="primary" loading={pending} onClick={submit}>
            {t('save')}
          </Button>
        </>
      }
    >
      <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
        <label style={{ fontWeight: 700, fontSize: 13 }} htmlFor="rename-cat-input">
          {t('catName')}
        </label>
        <Input
          id="rename-cat-input"
          value={target?.text ?? ''}
          placeholder={t('catNamePlaceholder')}
          allowClear
          shadow
          status={error ? 'error' : undefined}
          aria-invalid={error ? true : undefined}
          onChange={(event) => onTextChange(event.target.value)}
          onClear={() => onTextChange('')}
          onKeyDown={onKeyDown}
        />
        {error ? (
          <div role="alert" style={{ fontSize: 12, color: '#d64545', fontWeight: 600 }}>
            {error}
          </div>
        ) : null}
      </div>
    </Modal>
  );
}
