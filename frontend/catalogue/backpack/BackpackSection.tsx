// The backpack: the default public cats and the user's own, to create, rename, put on the
// desktop and unlock the cute animation.

import { useCallback } from 'react';
import { Button } from '@/kit';
import type { Cat } from '@/core/api';
import { translate } from '@/core/i18n';
import { showErrorToast } from '@/core/toast';
import type { Catalogue } from '../data';
import type { CatDialogs } from '../dialogs/useCatDialogs';
import { useSingleFlight } from '../dialogs/useSingleFlight';
import { BackpackCard } from './BackpackCard';
import { CatListView } from './CatListView';

export interface BackpackSectionProps {
  lang: string;
  catalogue: Catalogue;
  dialogs: CatDialogs;
  desktopCatId: string | null | undefined;
  /** A guest pressed create: the page shows the profile section. */
  onLoginRequired(): void;
}

export function BackpackSection({ lang, catalogue, dialogs, desktopCatId, onLoginRequired }: BackpackSectionProps) {
  const { loggedIn, backpack, latestTaskByCat, setDesktopCatMutation, animateCatMutation } = catalogue;
  const setDesktop = useSingleFlight((cat: Cat) => setDesktopCatMutation.mutateAsync(cat).catch(() => undefined));
  const { openDesktopGif } = dialogs;
  const run = setDesktop.run;
  const onDesktopClick = useCallback(
    (cat: Cat) => {
      if (!cat.is_public && !cat.gif_url) openDesktopGif(cat);
      else run(cat);
    },
    [openDesktopGif, run],
  );

  const create = () => {
    if (!loggedIn) {
      showErrorToast(translate(lang, 'createCatLoginRequired'));
      onLoginRequired();
      return;
    }
    dialogs.openCreate();
  };

  return (
    <CatListView
      lang={lang}
      list={backpack}
      loggedIn={loggedIn}
      loginHint="backpackLoginHint"
      toolbarExtra={
        <Button type="primary" size="small" onClick={create}>
          {translate(lang, 'createCat')}
        </Button>
      }
      renderCard={(cat) => (
        <BackpackCard
          key={cat.id}
          cat={cat}
          lang={lang}
          task={latestTaskByCat.get(cat.id)}
          onDesktop={desktopCatId === cat.id}
          setDesktopPending={setDesktopCatMutation.isPending}
          animatePending={animateCatMutation.isPending}
          desktopDialogHere={dialogs.desktopGif?.id === cat.id}
          unlockDialogHere={dialogs.unlock?.cat.id === cat.id}
          onOpenGallery={dialogs.openGallery}
          onRename={dialogs.openRename}
          onDesktopClick={onDesktopClick}
          onUnlock={dialogs.openUnlock}
        />
      )}
    />
  );
}
