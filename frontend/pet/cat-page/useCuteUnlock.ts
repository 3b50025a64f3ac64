// Ordering the cute animation: the dialog's state, the credit check and the order.

import { useCallback, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ApiError, CatsService, refresh, refreshPlans, showApiError, type CreditsSummary } from '@/core/api';
import { translate } from '@/core/i18n';
import { showErrorToast, showSuccessToast } from '@/core/toast';
import { openPreferenceWindow } from '@/core/desktop';
import type { PendingAction } from './catStates';

/** What the dialog shows while the credits summary has not arrived. */
export const fallbackCuteCost = 100;

/**
 * The cute animation's URL once a polled record carries it: only a non-empty text counts, and
 * only in the record of the cat being waited for. Anything else keeps the paid wait going.
 */
export function arrivedCuteUrl(record: unknown, catId: string): string | undefined {
  if (typeof record !== 'object' || record === null) return undefined;
  const { id, gif_cute_url: url } = record as { id?: unknown; gif_cute_url?: unknown };
  return id === catId && typeof url === 'string' && url !== '' ? url : undefined;
}

export interface CuteUnlockOptions {
  token: string | null;
  catId: string;
  language: string;
  credits: CreditsSummary | undefined;
  onStarted(action: PendingAction): void;
}

export function useCuteUnlock(options: CuteUnlockOptions) {
  const latest = useRef(options);
  latest.current = options;
  const queryClient = useQueryClient();
  const [open, setOpen] = useState(false);
  const [sending, setSending] = useState(false);
  const [style, setStyle] = useState('cute');
  // Set at once, before React draws the loading button: a second press never sends again.
  const sendingRef = useRef(false);

  const { credits } = options;
  const cost = typeof credits?.gif_cost === 'number' ? credits.gif_cost : fallbackCuteCost;
  const balance = typeof credits?.credits === 'number' ? credits.credits : undefined;

  const openDialog = useCallback(() => {
    setStyle('cute');
    setOpen(true);
  }, []);

  const close = useCallback(() => {
    if (!sendingRef.current) setOpen(false);
  }, []);

  const orderCuteAnimation = useCallback(
    async (action: PendingAction, chosenStyle: string) => {
      const { token, catId, language, onStarted } = latest.current;
      const t = (key: 'animateStarted' | 'creditsInsufficient') => translate(language, key);
      sendingRef.current = true;
      setSending(true);
      try {
        await CatsService.animateCat({ catId, requestBody: { action, cute_style: chosenStyle } });
        onStarted(action);
        setOpen(false);
        showSuccessToast(t('animateStarted'));
        void refresh(queryClient, refreshPlans.afterCuteOrder(token));
      } catch (error) {
        if (error instanceof ApiError && error.status === 402) {
          setOpen(false);
          showErrorToast(t('creditsInsufficient'));
          void openPreferenceWindow();
        } else if (error instanceof ApiError && error.status === 409) {
          // An order for this cat is already running: wait for it.
          onStarted(action);
          setOpen(false);
          showSuccessToast(t('animateStarted'));
        } else {
          showApiError(showErrorToast, error);
        }
      } finally {
        sendingRef.current = false;
        setSending(false);
      }
    },
    [queryClient],
  );

  const confirm = useCallback(() => {
    if (sendingRef.current) return;
    if (balance !== undefined && balance < cost) {
      setOpen(false);
      showErrorToast(translate(latest.current.language, 'creditsInsufficient'));
      void openPreferenceWindow();
      return;
    }
    void orderCuteAnimation('cute', style);
  }, [balance, cost, style, orderCuteAnimation]);

  return { open, sending, style, cost, setStyle, openDialog, close, confirm, orderCuteAnimation };
}
