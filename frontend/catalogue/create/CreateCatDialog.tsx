// Orders a new cat, from preset or typed traits or from a photo of a real cat. The still picture
// costs credits; a known balance below the cost hands over to the shop instead of the submit.

import { useEffect, useId, useRef, useState } from 'react';
import type { ChangeEvent, CSSProperties, ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Button, FilePicker, Input, Modal, Radio } from '@/kit';
import { ApiError, showApiError } from '@/core/api';
import { creditsQuery, hasToken } from '@/core/api/queries';
import { refresh, refreshPlans } from '@/core/api/refresh';
import type { TextKey } from '@/core/i18n';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { showErrorToast, showSuccessToast } from '@/core/toast';
import { CreditsShopDialog, creditsFigures, useShopFlag } from '../shop';
import { isAffordable } from './affordable';
import { checkPhoto } from './photoCheck';
import { afterCreated, sendCreateCat } from './requests';
import {
  artStyleOptions,
  bodyOptions,
  breedOptions,
  faceOptions,
  furColorOptions,
  furLengthOptions,
  furTextureOptions,
  traitOptionsFor,
  type TraitOption,
} from './traitOptions';
import { useCreateCatForm, type CreateCatMode, type TraitField } from './useCreateCatForm';

export interface CreateCatDialogProps {
  open: boolean;
  token: string | null;
  onClose(): void;
}

const secondary = 'var(--animal-text-color-secondary, #9f927d)';
const hintStyle: CSSProperties = { margin: 0, fontSize: 12, lineHeight: 1.6, color: secondary };

export function CreateCatField({ label, labelId, children }: { label: ReactNode; labelId?: string; children?: ReactNode }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6, minWidth: 0 }}>
      <span id={labelId} style={{ fontWeight: 700, fontSize: 13 }}>{label}</span>
      {children}
    </div>
  );
}

export interface TraitPickerProps {
  label: string;
  customHint: string;
  options: readonly TraitOption[];
  value: string;
  custom: string;
  onValueChange(value: string): void;
  onCustomChange(custom: string): void;
}

export function TraitPicker({ label, customHint, options, value, custom, onValueChange, onCustomChange }: TraitPickerProps) {
  const lang = useLanguage();
  return (
    <CreateCatField label={label}>
      <Radio
        size="small"
        value={custom.trim() === '' ? value : ''}
        options={traitOptionsFor(options, lang)}
        onChange={(key) => onValueChange(String(key))}
      />
      <Input
        size="small"
        value={custom}
        placeholder={customHint}
        allowClear
        shadow
        onChange={(e) => onCustomChange(e.target.value)}
        onClear={() => onCustomChange('')}
      />
    </CreateCatField>
  );
}

export function CreateCatDialog({ open, token, onClose }: CreateCatDialogProps) {
  const lang = useLanguage();
  const t = useT();
  const client = useQueryClient();
  const { fields, set, setTrait, reset } = useCreateCatForm();
  const [busy, setBusy] = useState(false);
  const { shopOpen, openShop, closeShop } = useShopFlag();
  const [preview, setPreview] = useState<string | null>(null);
  const sending = useRef(false);
  const picker = useRef<HTMLInputElement>(null);
  const photoLabelId = useId();

  const credits = useQuery({ ...creditsQuery(token), enabled: open && hasToken(token) });
  const { balance, imageCost: cost } = creditsFigures(credits.data);
  const affordable = isAffordable(balance, cost);

  // One object URL per chosen photo, released when the photo changes or the dialog goes.
  useEffect(() => {
    if (!fields.photo) {
      setPreview(null);
      return undefined;
    }
    const url = URL.createObjectURL(fields.photo);
    setPreview(url);
    return () => URL.revokeObjectURL(url);
  }, [fields.photo]);

  const close = () => {
    if (!sending.current) onClose();
  };

  const choosePhoto = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0] ?? null;
    if (!file) {
      set('photo', null);
      return;
    }
    const verdict = await checkPhoto(file);
    if (verdict === 'ok') {
      set('photo', file);
      return;
    }
    // Emptied, so that the same file can be chosen again once mended.
    input.value = '';
    set('photo', null);
    showErrorToast(t(verdict === 'tooLarge' ? 'apiErrUploadTooLarge' : 'apiErrInvalidUpload'));
  };

  const submit = async () => {
    if (sending.current) return;
    if (fields.mode === 'upload' && !fields.photo) {
      showErrorToast(t('errUploadRequired'));
      return;
    }
    sending.current = true;
    setBusy(true);
    let reply: unknown;
    try {
      reply = await sendCreateCat(fields);
    } catch (error) {
      if (error instanceof ApiError && error.status === 402) {
        showErrorToast(t('creditsInsufficient'));
        openShop();
      } else {
        showApiError(error);
      }
      return;
    } finally {
      sending.current = false;
      setBusy(false);
    }
    showSuccessToast(t('createCatStarted'));
    reset();
    if (picker.current) picker.current.value = '';
    onClose();
    // Runs to its end whether or not the dialog is shown again meanwhile.
    if (token) await afterCreated(client, token, reply);
  };

  const onPaid = () => refresh(client, refreshPlans.afterShopPaid(token));

  const trait = (field: TraitField, label: TextKey, hint: TextKey, options: readonly TraitOption[]) => (
    <TraitPicker
      label={t(label)}
      customHint={t(hint)}
      options={options}
      value={fields.traits[field].preset}
      custom={fields.traits[field].custom}
      onValueChange={(preset) => setTrait(field, { preset, custom: '' })}
      onCustomChange={(custom) => setTrait(field, { custom })}
    />
  );

  const artStyle = (
    <CreateCatField label={t('traitArtStyle')}>
      <p style={{ ...hintStyle, lineHeight: 1.5 }}>{t('traitArtStyleHint')}</p>
      <Radio size="small" value={fields.artStyle} options={traitOptionsFor(artStyleOptions, lang)} onChange={(key) => set('artStyle', String(key))} />
    </CreateCatField>
  );

  const textInput = (key: 'name' | 'note' | 'background', placeholder: TextKey) => (
    <Input
      value={fields[key]}
      placeholder={t(placeholder)}
      allowClear
      shadow
      onChange={(e) => set(key, e.target.value)}
      onClear={() => set(key, '')}
    />
  );

  const footer = (
    <>
      <Button disabled={busy} onClick={close}>
        {t('cancel')}
      </Button>
      {affordable ? (
        <Button type="primary" loading={busy} onClick={submit}>
          {`${t('createCatSubmit')} (\u2212${cost})`}
        </Button>
      ) : (
        <Button type="primary" disabled={busy} onClick={openShop}>
          {t('creditsOpenShop')}
        </Button>
      )}
    </>
  );

  return (
    <>
      <Modal open={open} title={t('createCat')} width={440} onClose={close} footer={footer}>
        <div
          style={{
            display: 'flex',
            flexDirection: 'column',
            gap: 12,
            // The dialog's width, never its content's: nothing may push the body sideways.
            alignSelf: 'stretch',
            minWidth: 0,
            maxHeight: 'min(60vh, 520px)',
            overflowY: 'auto',
            paddingRight: 4,
          }}
        >
          <CreateCatField label={t('createCatMode')}>
            <Radio
              size="small"
              value={fields.mode}
              options={[
                { value: 'traits', label: t('createCatModeTraits') },
                { value: 'upload', label: t('createCatModeUpload') },
              ]}
              onChange={(mode) => set('mode', mode as CreateCatMode)}
            />
          </CreateCatField>
          <p style={hintStyle}>{t(fields.mode === 'upload' ? 'createCatUploadHint' : 'createCatHint')}</p>
          <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8, fontSize: 12, fontWeight: 700 }}>
            <span>{`${t('creditsBalance')}: ${balance}`}</span>
            <button
              type="button"
              onClick={openShop}
              style={{
                border: 'none',
                background: 'none',
                padding: 0,
                color: 'var(--animal-primary-color, #19c8b9)',
                fontWeight: 700,
                textDecoration: 'underline',
                cursor: 'pointer',
                font: 'inherit',
              }}
            >
              {t('creditsOpenShop')}
            </button>
          </div>
          <CreateCatField label={t('catName')}>{textInput('name', 'catNamePlaceholder')}</CreateCatField>
          {fields.mode === 'upload' ? (
            <>
              <CreateCatField label={t('createCatUploadImage')} labelId={photoLabelId}>
                <FilePicker
                  ref={picker}
                  accept="image/jpeg,image/png,image/webp"
                  disabled={busy}
                  buttonText={t('createCatChoosePhoto')}
                  fileName={fields.photo?.name}
                  emptyText={t('createCatNoPhoto')}
                  aria-labelledby={photoLabelId}
                  onChange={choosePhoto}
                />
                {preview && (
                  <img
                    src={preview}
                    alt=""
                    style={{
                      marginTop: 8,
                      width: '100%',
                      maxHeight: 180,
                      objectFit: 'contain',
                      borderRadius: 12,
                      background: 'rgba(0,0,0,0.04)',
                    }}
                  />
                )}
                <p style={{ margin: '6px 0 0', fontSize: 12, color: secondary }}>{t('createCatUploadImageHint')}</p>
              </CreateCatField>
              {artStyle}
              <CreateCatField label={t('traitBackground')}>{textInput('background', 'traitBackgroundHint')}</CreateCatField>
            </>
          ) : (
            <>
              {trait('breed', 'traitBreed', 'traitBreedCustomHint', breedOptions)}
              {artStyle}
              {trait('face', 'traitFace', 'traitCustomHint', faceOptions)}
              {trait('body', 'traitBody', 'traitCustomHint', bodyOptions)}
              {trait('fur_color', 'traitFurColor', 'traitCustomHint', furColorOptions)}
              {trait('fur_length', 'traitFurLength', 'traitCustomHint', furLengthOptions)}
              {trait('fur_texture', 'traitFurTexture', 'traitCustomHint', furTextureOptions)}
              <CreateCatField label={t('traitUserNote')}>{textInput('note', 'traitUserNoteHint')}</CreateCatField>
            </>
          )}
        </div>
      </Modal>
      <CreditsShopDialog
        open={shopOpen}
        token={token}
        emphasizeBuyOnce
        onClose={closeShop}
        onPaid={onPaid}
      />
    </>
  );
}
