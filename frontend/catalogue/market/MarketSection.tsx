// The market: the default cats and the cats offered to users, to buy into the backpack.

import type { Cat } from '@/core/api';
import type { Catalogue } from '../data';
import type { CatDialogs } from '../dialogs/useCatDialogs';
import { CatListView } from '../backpack/CatListView';
import { MarketCard } from './MarketCard';

export interface MarketSectionProps {
  lang: string;
  catalogue: Catalogue;
  dialogs: CatDialogs;
  desktopCatId: string | null | undefined;
}

export function MarketSection({ lang, catalogue, dialogs, desktopCatId }: MarketSectionProps) {
  const { loggedIn, market, purchaseCatMutation, setDesktopCatMutation } = catalogue;
  const putOnDesktop = setDesktopCatMutation.mutate as (cat: Cat) => void;
  return (
    <CatListView
      lang={lang}
      list={market}
      loggedIn={loggedIn}
      loginHint="marketLoginHint"
      renderCard={(cat) => (
        <MarketCard
          key={cat.id}
          cat={cat}
          lang={lang}
          loggedIn={loggedIn}
          onDesktop={desktopCatId === cat.id}
          purchasePending={purchaseCatMutation.isPending}
          purchaseHere={dialogs.purchase?.id === cat.id}
          onOpenGallery={dialogs.openGallery}
          onDesktopClick={putOnDesktop}
          onBuy={dialogs.openPurchase}
        />
      )}
    />
  );
}
