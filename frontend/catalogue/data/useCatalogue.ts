// The catalogue's server state and effects in the preference page, composed from a hook per
// concern: the cat lists and their paging, the task poll, the four catalogue mutations, and the
// ties between the server's cats and the desktop cat in the settings record. The page's
// `activeSection` and its shop flag decide what fetches and polls.

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { creditsQuery, hasToken, refresh, refreshPlans, type CreditsSummary } from '@/core/api';
import type { PetSettingsPatch } from '@/core/desktop';
import { useShopFlag } from '../shop';
import { gifCost, knownBalance } from './credits';
import { isCatalogueSection, useLatest, useSessionToken } from './hooks';
import { useCatLists } from './useCatLists';
import { useCatalogueMutations } from './useCatalogueMutations';
import { useDesktopCatSync, useDesktopHandoff, type DesktopSettings } from './useDesktopCatSync';
import { useTaskPoll } from './useTaskPoll';

export type { CatList, PageOutcome } from './useCatLists';
export type { AnimateVariables, RenameVariables } from './useCatalogueMutations';

export interface CatalogueOptions {
  /** The page's current section id ("backpack", "market", "profile", …). */
  activeSection: string;
  /** From `usePetSettings` of the page. */
  settings: DesktopSettings;
  updateSettings: (patch: PetSettingsPatch) => Promise<unknown>;
  /** After a rename succeeded, before the refresh: close the rename dialog, clear its text and error. */
  onCatRenamed?: (catId: string) => void;
  /** After a purchase succeeded, before the refreshes: close the purchase confirmation. */
  onCatPurchased?: (catId: string) => void;
}

export function useCatalogue(options: CatalogueOptions) {
  const { activeSection, settings } = options;
  const token = useSessionToken();
  const loggedIn = hasToken(token);
  const latestOptions = useLatest(options);
  const client = useQueryClient();
  const { shopOpen, openShop, closeShop } = useShopFlag();

  const lists = useCatLists(token, loggedIn, activeSection);
  const credits = useQuery({ ...creditsQuery(token), enabled: loggedIn && (isCatalogueSection(activeSection) || shopOpen) });
  const taskPoll = useTaskPoll(token, loggedIn, activeSection);
  const latestOwn = useLatest({ defaultList: lists.defaultList, token });
  const handoff = useDesktopHandoff();
  const mutations = useCatalogueMutations(token, { options: latestOptions, latestOwn, desktop: handoff, openShop });
  useDesktopCatSync({
    handoff,
    ownLoaded: lists.ownLoaded,
    ownAnswer: lists.ownAnswer,
    settings,
    options: latestOptions,
    putOnDesktop: mutations.setDesktopCatMutation.mutate,
    defaultCats: lists.defaultList,
    refreshLists: () => {
      if (loggedIn) void refresh(client, refreshPlans.afterCatAnimationsChanged(token));
    },
  });

  const summary: CreditsSummary | undefined = credits.data;
  return {
    token,
    loggedIn,
    backpack: lists.backpack,
    market: lists.market,
    defaultCats: lists.defaultList ?? [],
    credits: summary,
    /** The GIF cost shown and checked by the desktop-animation and unlock dialogs. */
    gifCost: gifCost(summary),
    balance: knownBalance(summary),
    balanceKnown: knownBalance(summary) !== null,
    ...taskPoll,
    ...mutations,
    shopOpen,
    openShop,
    closeShop,
  };
}

export type Catalogue = ReturnType<typeof useCatalogue>;
