// The backpack: the default public cats and the user's own, to create, rename, put on the
// desktop and unlock the cute animation.

import { memo, useCallback } from 'react';
import { Button } from '@/kit';
import type { Cat } from '@/core/api';
import { useT } from '@/core/i18n/useLanguage';
import { showErrorToast } from '@/core/toast';
import type { Catalogue } from '../data';
import type { CatDialogTargets as CatDialogs } from '../dialogs';
import { useSingleFlight } from '@/core/forms';
import { BackpackCard, type BackpackCardProps } from './BackpackCard';
import { CatListView } from '../common';
import { useCatTask, useCatTaskStore, type CatTaskStore } from './taskStore';

/** A card of the list: reads its own task, so a poll answer redraws only the cards it changed. */
const ListedBackpackCard = memo(function ListedBackpackCard({ tasks, ...props }: Omit<BackpackCardProps, 'task'> & { tasks: CatTaskStore }) {
  return <BackpackCard {...props} task={useCatTask(tasks, props.cat.id)} />;
});

export interface BackpackSectionProps {
  catalogue: Catalogue;
  dialogs: CatDialogs;
  desktopCatId: string | null | undefined;
  /** A guest pressed create: the page shows the profile section. */
  onLoginRequired(): void;
}

export function BackpackSection({ catalogue, dialogs, desktopCatId, onLoginRequired }: BackpackSectionProps) {
  const t = useT();
  const { loggedIn, backpack, latestTaskByCat, setDesktopCatMutation, animateCatMutation } = catalogue;
  const setDesktop = useSingleFlight();
  const { openDesktopGif } = dialogs;
  const run = setDesktop.run;
  const { mutateAsync: putOnDesktop } = setDesktopCatMutation;
  const onDesktopClick = useCallback(
    (cat: Cat) => {
      if (!cat.is_public && !cat.gif_url) openDesktopGif(cat);
      else void run(true, () => putOnDesktop(cat).catch(() => undefined));
    },
    [openDesktopGif, run, putOnDesktop],
  );

  const tasks = useCatTaskStore(latestTaskByCat);
  const setDesktopPending = setDesktopCatMutation.isPending;
  const animatePending = animateCatMutation.isPending;
  const desktopDialogCat = dialogs.desktopGif?.id;
  const unlockDialogCat = dialogs.unlock?.cat.id;
  const { openGallery, openRename, openUnlock } = dialogs;
  const renderCard = useCallback(
    (cat: Cat) => (
      <ListedBackpackCard
        key={cat.id}
        cat={cat}
        tasks={tasks}
        onDesktop={desktopCatId === cat.id}
        setDesktopPending={setDesktopPending}
        animatePending={animatePending}
        desktopDialogHere={desktopDialogCat === cat.id}
        unlockDialogHere={unlockDialogCat === cat.id}
        onOpenGallery={openGallery}
        onRename={openRename}
        onDesktopClick={onDesktopClick}
        onUnlock={openUnlock}
      />
    ),
    [tasks, desktopCatId, setDesktopPending, animatePending, desktopDialogCat, unlockDialogCat, openGallery, openRename, onDesktopClick, openUnlock],
  );

  const create = () => {
    if (!loggedIn) {
      showErrorToast(t('createCatLoginRequired'));
      onLoginRequired();
      return;
    }
    dialogs.openCreate();
  };

  return (
    <CatListView
      list={backpack}
      loggedIn={loggedIn}
      loginHint="backpackLoginHint"
      toolbarExtra={
        <Button type="primary" size="small" onClick={create}>
          {t('createCat')}
        </Button>
      }
      renderCard={renderCard}
    />
  );
}
