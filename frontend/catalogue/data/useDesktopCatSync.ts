// The ties between the server's cats and the desktop cat of the settings record: a cat ordered
// with "put on the desktop" goes there once its walk GIF exists, new pictures of the desktop
// cat reach the record, and a new picture stored by the cat window has the lists read again.

import { useCallback, useEffect, useRef, useState, type MutableRefObject } from 'react';
import type { Cat } from '@/core/api';
import type { PetSettings, PetSettingsPatch } from '@/core/desktop';
import { animationsNewToLists, desktopSyncPatch, readyForDesktop } from './desktop';
import { useLatest } from './hooks';

export type DesktopSettings = Pick<
  PetSettings,
  'language' | 'desktopCatId' | 'desktopCatGifUrl' | 'desktopCatSleepGifUrl' | 'desktopCatCuteGifUrl'
>;

/** What the mutations hand the sync: cats to put on the desktop when ready, and a cat chosen here. */
export interface DesktopHandoff {
  whenReady: MutableRefObject<Set<string>>;
  chosenHere: number;
  noteChosen: () => void;
}

/** The sync's page state (lost with the page), made before the mutations that feed it. */
export function useDesktopHandoff(): DesktopHandoff {
  const whenReady = useRef(new Set<string>());
  const [chosenHere, setChosenHere] = useState(0);
  const noteChosen = useCallback(() => setChosenHere((n) => n + 1), []);
  return { whenReady, chosenHere, noteChosen };
}

export interface DesktopSyncInputs {
  handoff: DesktopHandoff;
  /** The loaded own cats of the current search, and the answer they come from. */
  ownLoaded: Cat[];
  ownAnswer: unknown;
  settings: DesktopSettings;
  /** The page's latest options, for their settings update. */
  options: MutableRefObject<{ updateSettings: (patch: PetSettingsPatch) => Promise<unknown> }>;
  /** Starts the put-on-the-desktop mutation (not awaited). */
  putOnDesktop: (cat: Cat) => void;
  /** The default cats, which carry their own pictures. */
  defaultCats: readonly Cat[] | undefined;
  /** Reads the cat lists again (not awaited). */
  refreshLists: () => void;
}

export function useDesktopCatSync({
  handoff,
  ownLoaded,
  ownAnswer,
  settings,
  options,
  putOnDesktop,
  defaultCats,
  refreshLists,
}: DesktopSyncInputs) {
  const { whenReady, chosenHere } = handoff;

  // Put on the desktop when ready: after every update of the page.
  const startDesktop = useLatest(putOnDesktop);
  useEffect(() => {
    for (const cat of readyForDesktop(ownLoaded, whenReady.current)) {
      whenReady.current.delete(cat.id);
      startDesktop.current(cat);
    }
  });

  // Desktop-cat sync: on a new own-cats answer or a desktop cat chosen here, never on a settings
  // change alone, so an older list never undoes a picture the cat window has just stored.
  const latestOwn = useLatest(ownLoaded);
  const latestSettings = useLatest(settings);
  useEffect(() => {
    const patch = desktopSyncPatch(latestOwn.current, latestSettings.current);
    if (patch) options.current.updateSettings(patch).catch(() => undefined);
  }, [ownAnswer, chosenHere, latestOwn, latestSettings, options]);

  // The cat window stored a new picture of the desktop cat (its cute unlock arrived): the cards
  // show the server's record of the cat, not a list read before it.
  const { desktopCatId, desktopCatGifUrl, desktopCatSleepGifUrl, desktopCatCuteGifUrl } = settings;
  const seen = useRef({ desktopCatId, desktopCatGifUrl, desktopCatSleepGifUrl, desktopCatCuteGifUrl });
  const latestDefaults = useLatest(defaultCats);
  const latestRefresh = useLatest(refreshLists);
  useEffect(() => {
    const now = { desktopCatId, desktopCatGifUrl, desktopCatSleepGifUrl, desktopCatCuteGifUrl };
    const before = seen.current;
    seen.current = now;
    if (animationsNewToLists(before, now, latestOwn.current, latestDefaults.current)) latestRefresh.current();
  }, [desktopCatId, desktopCatGifUrl, desktopCatSleepGifUrl, desktopCatCuteGifUrl, latestOwn, latestDefaults, latestRefresh]);
}
