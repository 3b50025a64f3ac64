// The dialogs the catalogue cards open, wired to the page's targets and the catalogue's
// mutations. Each confirmation sends one request, however fast it is pressed again.

import { useT } from '@/core/i18n/useLanguage';
import { showErrorToast } from '@/core/toast';
import { CreateCatDialog } from '../create';
import type { AnimateVariables, Catalogue } from '../data';
import { CatGalleryDialog } from './CatGalleryDialog';
import { DesktopGifDialog, UnlockCuteDialog } from './OrderDialogs';
import { PurchaseConfirmDialog } from './PurchaseConfirmDialog';
import { RenameCatDialog } from './RenameCatDialog';
import type { CatDialogs as Targets } from './useCatDialogs';
import { useSingleFlight } from '@/core/forms';

export interface CatDialogsProps {
  token: string | null;
  catalogue: Catalogue;
  dialogs: Targets;
}

const swallow = () => undefined;

export function CatDialogs({ token, catalogue, dialogs }: CatDialogsProps) {
  const t = useT();
  const { renameCatMutation, purchaseCatMutation, animateCatMutation, gifCost, balance } = catalogue;

  const rename = useSingleFlight();
  const purchase = useSingleFlight();
  const order = useSingleFlight();
  const renameCat = (catId: string, name: string) =>
    void rename.run(true, () => renameCatMutation.mutateAsync({ catId, name }).catch(swallow));
  const purchaseCat = (catId: string) => void purchase.run(true, () => purchaseCatMutation.mutateAsync(catId).catch(swallow));
  // The order dialogs close when the order ends, in success or failure.
  const orderAnimation = (variables: AnimateVariables, close: () => void) =>
    void order.run(true, () => animateCatMutation.mutateAsync(variables).catch(swallow).finally(close));

  /** A known balance below the cost: close, tell, and open the shop; nothing is sent. */
  const affordable = (close: () => void) => {
    if (balance !== null && balance < gifCost) {
      close();
      showErrorToast(t('creditsInsufficient'));
      catalogue.openShop();
      return false;
    }
    return true;
  };

  const renamePending = renameCatMutation.isPending || rename.isRunning();
  const orderPending = animateCatMutation.isPending || order.isRunning();
  const purchasePending = purchaseCatMutation.isPending || purchase.isRunning();
  const { desktopGif, unlock } = dialogs;

  return (
    <>
      <RenameCatDialog
        target={dialogs.rename}
        pending={renamePending}
        onTextChange={dialogs.setRenameText}
        onError={dialogs.setRenameError}
        onSubmit={(name) => dialogs.rename && renameCat(dialogs.rename.cat.id, name)}
        onClose={dialogs.closeRename}
      />
      <DesktopGifDialog
        open={desktopGif !== null}
        cost={gifCost}
        pending={orderPending}
        onClose={dialogs.closeDesktopGif}
        onConfirm={() => {
          if (!desktopGif || order.isRunning() || !affordable(dialogs.closeDesktopGif)) return;
          orderAnimation({ cat: desktopGif, action: 'walk', putOnDesktop: true }, dialogs.closeDesktopGif);
        }}
      />
      <UnlockCuteDialog
        open={unlock !== null}
        cost={gifCost}
        pending={orderPending}
        style={unlock?.style ?? 'cute'}
        onStyleChange={dialogs.setUnlockStyle}
        onClose={dialogs.closeUnlock}
        onConfirm={() => {
          if (!unlock || order.isRunning() || !affordable(dialogs.closeUnlock)) return;
          orderAnimation({ cat: unlock.cat, action: 'cute', cuteStyle: unlock.style }, dialogs.closeUnlock);
        }}
      />
      <PurchaseConfirmDialog
        cat={dialogs.purchase}
        pending={purchasePending}
        onClose={dialogs.closePurchase}
        onConfirm={() => dialogs.purchase && purchaseCat(dialogs.purchase.id)}
      />
      <CatGalleryDialog
        open={dialogs.gallery !== null}
        cat={dialogs.gallery?.cat}
        index={dialogs.gallery?.index ?? 0}
        onIndexChange={dialogs.setGalleryIndex}
        onClose={dialogs.closeGallery}
      />
      <CreateCatDialog open={dialogs.createOpen} token={token} onClose={dialogs.closeCreate} />
    </>
  );
}
