// The desktop cat in the settings record: choosing one, and keeping its pictures in step with
// the server's record of it.

import type { Cat } from '@/core/api';
import type { PetSettings, PetSettingsPatch } from '@/core/desktop';
import { walkGifForCat } from '@/core/desktop';

export const MISSING_WALK_GIF = 'missing walk gif';

/** The four desktop fields for a chosen cat; throws before anything changes when there is no walk GIF. */
export function desktopPatchFor(cat: Cat, defaultCats: readonly Cat[] | undefined): PetSettingsPatch {
  const walk = walkGifForCat(cat, defaultCats);
  if (!walk) throw new Error(MISSING_WALK_GIF);
  return {
    desktopCatId: cat.id,
    desktopCatGifUrl: walk,
    desktopCatSleepGifUrl: cat.gif_sleep_url || '',
    desktopCatCuteGifUrl: cat.gif_cute_url || '',
  };
}

type DesktopFields = Pick<
  PetSettings,
  'desktopCatId' | 'desktopCatGifUrl' | 'desktopCatSleepGifUrl' | 'desktopCatCuteGifUrl'
>;

/**
 * What the settings need so that the desktop cat shows the server's pictures of it, or null.
 * New or removed sleep and cute GIFs are taken over; a walk GIF is never cleared.
 */
export function desktopSyncPatch(ownCats: readonly Cat[], settings: DesktopFields): PetSettingsPatch | null {
  const cat = ownCats.find((own) => own.id === settings.desktopCatId);
  if (!cat) return null;
  const sleep = cat.gif_sleep_url || '';
  const cute = cat.gif_cute_url || '';
  const walk = cat.gif_url || '';
  if (
    sleep === (settings.desktopCatSleepGifUrl || '') &&
    cute === (settings.desktopCatCuteGifUrl || '') &&
    (walk === '' || walk === settings.desktopCatGifUrl)
  ) {
    return null;
  }
  const patch: PetSettingsPatch = { desktopCatSleepGifUrl: sleep, desktopCatCuteGifUrl: cute };
  if (walk !== '') patch.desktopCatGifUrl = walk;
  return patch;
}

/**
 * Whether a change of the desktop cat's animations in the settings is news to the lists: the
 * same cat has a new address and neither the loaded own cats nor the default cats show it so.
 */
export function animationsNewToLists(
  before: DesktopFields,
  now: DesktopFields,
  ownCats: readonly Cat[],
  defaultCats: readonly Cat[] | undefined,
): boolean {
  if (before.desktopCatId !== now.desktopCatId) return false;
  const changed =
    before.desktopCatGifUrl !== now.desktopCatGifUrl ||
    (before.desktopCatSleepGifUrl || '') !== (now.desktopCatSleepGifUrl || '') ||
    (before.desktopCatCuteGifUrl || '') !== (now.desktopCatCuteGifUrl || '');
  if (!changed) return false;
  if (defaultCats?.some((cat) => cat.id === now.desktopCatId)) return false;
  if (!ownCats.some((cat) => cat.id === now.desktopCatId)) return true;
  return desktopSyncPatch(ownCats, now) !== null;
}

/** Loaded own cats waiting to go on the desktop whose walk GIF now exists. */
export function readyForDesktop(ownCats: readonly Cat[], waiting: ReadonlySet<string>): Cat[] {
  if (waiting.size === 0) return [];
  return ownCats.filter((cat) => waiting.has(cat.id) && !!cat.gif_url);
}
