// The four catalogue mutations: rename, buy, put on the desktop, order an animation; what each
// sends, refreshes and reports.

import type { MutableRefObject } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import {
  ApiError,
  CatsService,
  apiErrorCode,
  hasToken,
  myCatTasksKey,
  orderedTask,
  refresh,
  refreshPlans,
  showApiError,
  type Cat,
  type CatTask,
  type PagedList,
} from '@/core/api';
import type { PetSettingsPatch } from '@/core/desktop';
import { translate, type TextKey } from '@/core/i18n';
import { showErrorToast, showSuccessToast } from '@/core/toast';
import { desktopPatchFor } from './desktop';
import { withTaskAtHead } from './tasks';
import type { DesktopHandoff } from './useDesktopCatSync';

export interface RenameVariables {
  catId: string;
  name: string;
}

export interface AnimateVariables {
  cat: Cat;
  action: 'walk' | 'cute';
  /** Put the cat on the desktop once its walk GIF exists (only after the server accepted). */
  putOnDesktop?: boolean;
  /** Sent as `cute_style` for "cute" ("cute" when not given). */
  cuteStyle?: string;
}

export interface MutationInputs {
  /** The page's latest options: its language, its settings update and the dialogs' callbacks. */
  options: MutableRefObject<{
    settings: { language: string };
    updateSettings: (patch: PetSettingsPatch) => Promise<unknown>;
    onCatRenamed?: (catId: string) => void;
    onCatPurchased?: (catId: string) => void;
  }>;
  /** The default cats and the token of the latest render, for a desktop cat chosen later. */
  latestOwn: MutableRefObject<{ defaultList: Cat[] | undefined; token: string | null }>;
  desktop: DesktopHandoff;
  /** An order refused for lack of credits opens the page's shop. */
  openShop: () => void;
}

export function useCatalogueMutations(token: string | null, { options, latestOwn, desktop, openShop }: MutationInputs) {
  const client = useQueryClient();
  const tr = (key: TextKey) => translate(options.current.settings.language, key);

  const renameCatMutation = useMutation({
    mutationFn: ({ catId, name }: RenameVariables) =>
      CatsService.updateCat({ catId, requestBody: { name: name.trim() } }),
    onSuccess: async (_cat, { catId }) => {
      showSuccessToast(tr('catNameSaved'));
      options.current.onCatRenamed?.(catId);
      await refresh(client, refreshPlans.afterMyCatsChange(token));
    },
    onError: (error) => showApiError(showErrorToast, error),
  });

  const purchaseCatMutation = useMutation({
    mutationFn: (catId: string) => CatsService.purchaseMarketCat({ catId }),
    onSuccess: async (_answer, catId) => {
      showSuccessToast(tr('purchaseSuccess'));
      options.current.onCatPurchased?.(catId);
      await refresh(client, refreshPlans.afterPurchase(token));
    },
    onError: (error) => showApiError(showErrorToast, error),
  });

  const setDesktopCatMutation = useMutation({
    mutationFn: async (cat: Cat) => {
      const patch = desktopPatchFor(cat, latestOwn.current.defaultList);
      await options.current.updateSettings(patch);
      desktop.noteChosen();
      // The desktop has changed already when this fails: its toast, no success toast.
      if (hasToken(latestOwn.current.token) && !cat.is_public) await CatsService.setMainCat({ catId: cat.id });
    },
    onSuccess: async () => {
      showSuccessToast(tr('mainCatSaved'));
      if (hasToken(token)) await refresh(client, refreshPlans.afterMyCatsChange(token));
    },
    onError: (error) => showApiError(showErrorToast, error),
  });

  const animateCatMutation = useMutation({
    mutationFn: ({ cat, action, cuteStyle }: AnimateVariables) =>
      CatsService.animateCat({
        catId: cat.id,
        requestBody: action === 'cute' ? { action, cute_style: cuteStyle || 'cute' } : { action },
      }),
    onSuccess: async (answer, { cat, putOnDesktop }) => {
      if (putOnDesktop) desktop.whenReady.current.add(cat.id);
      showSuccessToast(tr('animateStarted'));
      const task = orderedTask(answer);
      if (task) {
        client.setQueryData<PagedList<CatTask>>(myCatTasksKey(token), (cached) => withTaskAtHead(cached, task));
      }
      await refresh(client, refreshPlans.afterAnimateOrder(token));
    },
    onError: (error) => {
      if (error instanceof ApiError && error.status === 402) {
        showErrorToast(tr('creditsInsufficient'));
        openShop();
        return;
      }
      showApiError(showErrorToast, error);
      // The server has the animation the card offers: the card was stale.
      if (apiErrorCode(error) === 'ANIMATION_ALREADY_READY') void refresh(client, refreshPlans.afterCatAnimationsChanged(token));
    },
  });

  return { renameCatMutation, purchaseCatMutation, setDesktopCatMutation, animateCatMutation };
}
