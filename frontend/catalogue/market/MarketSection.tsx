// The market: the default cats and the cats offered to users, to buy into the backpack.

import { useCallback } from 'react';
import type { Cat } from '@/core/api';
import type { Catalogue } from '../data';
import type { CatDialogTargets as CatDialogs } from '../dialogs';
import { CatListView } from '../common';
import { MarketCard } from './MarketCard';

export interface MarketSectionProps {
  catalogue: Catalogue;
  dialogs: CatDialogs;
  desktopCatId: string | null | undefined;
}

export function MarketSection({ catalogue, dialogs, desktopCatId }: MarketSectionProps) {
  const { loggedIn, market, purchaseCatMutation, setDesktopCatMutation } = catalogue;
  const putOnDesktop = setDesktopCatMutation.mutate as (cat: Cat) => void;
  const purchasePending = purchaseCatMutation.isPending;
  const purchaseCat = dialogs.purchase?.id;
  const { openGallery, openPurchase } = dialogs;
  const renderCard = useCallback(
    (cat: Cat) => (
      <MarketCard
        key={cat.id}
        cat={cat}
        loggedIn={loggedIn}
        onDesktop={desktopCatId === cat.id}
        purchasePending={purchasePending}
        purchaseHere={purchaseCat === cat.id}
        onOpenGallery={openGallery}
        onDesktopClick={putOnDesktop}
        onBuy={openPurchase}
      />
    ),
    [loggedIn, desktopCatId, purchasePending, purchaseCat, openGallery, putOnDesktop, openPurchase],
  );
  return (
    <CatListView list={market} loggedIn={loggedIn} loginHint="marketLoginHint" renderCard={renderCard} />
  );
}
