// Free-text feedback with an optional contact address, for guests and users alike.

import { useEffect, useRef, useState } from 'react';
import { Button, Card, Input, Modal } from '@/kit';
import { SupportService, showApiError } from '@/core/api';
import { emailPattern } from '@/core/forms/accountRules';
import { useT } from '@/core/i18n/useLanguage';
import { showErrorToast, showSuccessToast } from '@/core/toast';

const secondary = 'var(--animal-text-color-secondary, #9f927d)';
const label = { fontWeight: 700, fontSize: 13 } as const;

/** The request body, or the key of the toast that refuses it. */
export function feedbackBody(message: string, contact: string):
  | { ok: true; body: { content: string; contact_email: string | null } }
  | { ok: false; error: 'errFeedbackRequired' | 'errEmailInvalid' } {
  const content = message.trim();
  if (content === '') return { ok: false, error: 'errFeedbackRequired' };
  const email = contact.trim();
  if (email !== '' && !emailPattern.test(email)) return { ok: false, error: 'errEmailInvalid' };
  return { ok: true, body: { content, contact_email: email === '' ? null : email } };
}

export interface FeedbackFormProps {
  onSent(): void;
}

export function FeedbackForm({ onSent }: FeedbackFormProps) {
  const t = useT();
  const [message, setMessage] = useState('');
  const [contact, setContact] = useState('');
  const [sending, setSending] = useState(false);
  const inFlight = useRef(false);
  // A send that ends after this form was closed must leave a later form alone.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const send = async () => {
    if (inFlight.current) return;
    const checked = feedbackBody(message, contact);
    if (!checked.ok) {
      showErrorToast(t(checked.error));
      return;
    }
    inFlight.current = true;
    setSending(true);
    try {
      await SupportService.submitFeedback({ requestBody: checked.body });
      showSuccessToast(t('feedbackSuccess'));
      if (mounted.current) {
        setMessage('');
        setContact('');
        onSent();
      }
    } catch (error) {
      showApiError(error);
    } finally {
      inFlight.current = false;
      if (mounted.current) setSending(false);
    }
  };

  return (
    // The text box gives way where the dialog would not fit the window: everything else stays in view.
    // The room below is for the send button's shadow, which the dialog's scroll box would cut.
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12, maxWidth: 560, flex: '1 1 auto', minHeight: 0, paddingBottom: 6 }}>
      <Card pattern="app-yellow" style={{ width: '100%', flexShrink: 0 }}>
        <div style={{ fontWeight: 800, fontSize: 15, marginBottom: 6 }}>{t('feedbackBetaTitle')}</div>
        <p style={{ margin: 0, fontSize: 13, lineHeight: 1.65, color: secondary }}>{t('feedbackBetaBody')}</p>
      </Card>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 6, flex: '0 1 auto', minHeight: 0 }}>
        <span style={label}>{t('feedbackContent')}</span>
        <textarea
          value={message}
          placeholder={t('feedbackContentPlaceholder')}
          rows={8}
          onChange={(e) => setMessage(e.target.value)}
          style={{
            width: '100%',
            resize: 'vertical',
            borderRadius: 12,
            border: '1px solid rgba(0,0,0,0.12)',
            padding: 10,
            fontFamily: 'inherit',
            fontSize: 13,
            lineHeight: 1.5,
            boxSizing: 'border-box',
            flex: '0 1 auto',
            minHeight: 80,
          }}
        />
      </label>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 6, flexShrink: 0 }}>
        <span style={label}>{t('feedbackContact')}</span>
        <Input type="email" value={contact} placeholder="you@example.com" shadow onChange={(e) => setContact(e.target.value)} />
      </label>
      <Button type="primary" block loading={sending} onClick={send} style={{ flexShrink: 0 }}>
        {t('feedbackSubmit')}
      </Button>
    </div>
  );
}

export interface FeedbackDialogProps {
  open: boolean;
  onClose(): void;
}

/** Each opening starts with an empty form: the form exists only while the dialog shows. */
export function FeedbackDialog({ open, onClose }: FeedbackDialogProps) {
  const t = useT();
  return (
    <Modal open={open} title={t('feedbackTitle')} width={480} footer={null} onClose={onClose}>
      {open && <FeedbackForm onSent={onClose} />}
    </Modal>
  );
}
