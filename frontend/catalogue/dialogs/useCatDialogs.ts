// The page's dialog targets: a dialog is open exactly while its target is set.

import { useCallback, useMemo, useState } from 'react';
import type { Cat } from '@/core/api';
import type { CuteStyle } from '@/core/desktop';

export interface RenameTarget {
  cat: Cat;
  text: string;
  error: string;
}

export interface UnlockTarget {
  cat: Cat;
  style: CuteStyle;
}

export interface GalleryTarget {
  cat: Cat;
  index: number;
}

export function useCatDialogs() {
  const [rename, setRename] = useState<RenameTarget | null>(null);
  const [desktopGif, setDesktopGif] = useState<Cat | null>(null);
  const [unlock, setUnlock] = useState<UnlockTarget | null>(null);
  const [purchase, setPurchase] = useState<Cat | null>(null);
  const [gallery, setGallery] = useState<GalleryTarget | null>(null);
  const [createOpen, setCreateOpen] = useState(false);

  const actions = useMemo(
    () => ({
      openRename: (cat: Cat) => setRename({ cat, text: cat.name ?? '', error: '' }),
      setRenameText: (text: string) => setRename((r) => (r ? { ...r, text, error: '' } : r)),
      setRenameError: (error: string) => setRename((r) => (r ? { ...r, error } : r)),
      closeRename: () => setRename(null),
      openDesktopGif: (cat: Cat) => setDesktopGif(cat),
      closeDesktopGif: () => setDesktopGif(null),
      openUnlock: (cat: Cat) => setUnlock({ cat, style: 'cute' }),
      setUnlockStyle: (style: CuteStyle) => setUnlock((u) => (u ? { ...u, style } : u)),
      closeUnlock: () => setUnlock(null),
      openPurchase: (cat: Cat) => setPurchase(cat),
      closePurchase: () => setPurchase(null),
      openGallery: (cat: Cat) => setGallery({ cat, index: 0 }),
      setGalleryIndex: (index: number) => setGallery((g) => (g ? { ...g, index } : g)),
      closeGallery: () => setGallery(null),
      openCreate: () => setCreateOpen(true),
      closeCreate: () => setCreateOpen(false),
    }),
    [],
  );
  const onCatRenamed = useCallback(() => setRename(null), []);
  const onCatPurchased = useCallback(() => setPurchase(null), []);

  return { rename, desktopGif, unlock, purchase, gallery, createOpen, onCatRenamed, onCatPurchased, ...actions };
}

export type CatDialogs = ReturnType<typeof useCatDialogs>;
