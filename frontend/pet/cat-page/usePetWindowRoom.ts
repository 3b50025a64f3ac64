// The cat window is as small as the cat; a dialog or a notice needs more. While one shows, the
// window is grown to hold it whole (the cat stays where it was), and given back afterwards.

import { useEffect, useSyncExternalStore } from 'react';
import { NoticeCenter } from '@/core/toast';
import {
  growPetWindow,
  petCatBox,
  restorePetWindow,
  subscribePetCatBox,
  noticeBandEdge,
  noticeBandGap,
  type Extent,
  type PetCatBox,
  type RoomNeed,
} from '@/core/desktop';

// The kit keeps a dialog this far from the window's sides and from its top and bottom, and the
// notices this far from the sides.
const dialogSideMargin = 16;
const dialogEndMargin = 32;
const noticeSideMargin = 24;

const px = (value: string) => Number.parseFloat(value) || 0;

// A dialog box's height with nothing cut or scrolled: its panel's padding and every part of it
// at its full height (the body at the height of all it holds).
function dialogHeight(box: HTMLElement): number {
  const body = box.querySelector<HTMLElement>(`[id="${box.getAttribute('aria-describedby') ?? ''}"]`);
  const panel = body?.parentElement;
  if (!body || !panel || !box.contains(panel)) return box.scrollHeight;
  const style = getComputedStyle(panel);
  let height = px(style.paddingTop) + px(style.paddingBottom);
  for (const part of Array.from(panel.children) as HTMLElement[]) {
    const own = getComputedStyle(part);
    height += Math.max(part.offsetHeight, part.scrollHeight) + px(own.marginTop) + px(own.marginBottom);
  }
  return height;
}

/**
 * The room (page pixels) the page's open dialogs and notices need whole: the dialog with its
 * margins, and the band of notices beside it or the cat; undefined when nothing shows.
 */
export function overlayNeed(doc: Document): RoomNeed | undefined {
  let dialog = null as Extent | null;
  for (const box of Array.from(doc.querySelectorAll<HTMLElement>('[role="dialog"][aria-modal="true"]'))) {
    dialog = {
      width: Math.ceil(Math.max(dialog?.width ?? 0, (px(box.style.width) || box.offsetWidth) + 2 * dialogSideMargin)),
      height: Math.ceil(Math.max(dialog?.height ?? 0, dialogHeight(box) + 2 * dialogEndMargin)),
    };
  }
  let band: Extent = { width: 0, height: 0 };
  const notices = Array.from(doc.querySelectorAll<HTMLElement>('[data-purrbox-notify-root] [data-notice-id]'));
  if (notices.length > 0) {
    const list = notices[0].parentElement as HTMLElement;
    const widest = Math.max(...notices.map((n) => px(n.style.width) || n.offsetWidth));
    band = {
      width: Math.ceil(widest + 2 * noticeSideMargin),
      height: Math.ceil(noticeBandEdge + list.offsetHeight + noticeBandGap),
    };
  }
  return dialog || band.height > 0 ? { dialog, band } : undefined;
}

const sameNeed = (a: RoomNeed, b: RoomNeed) =>
  a.band.width === b.band.width &&
  a.band.height === b.band.height &&
  (a.dialog === b.dialog || (!!a.dialog && !!b.dialog && a.dialog.width === b.dialog.width && a.dialog.height === b.dialog.height));

const noticesNow = () => NoticeCenter.notices;

// The grown window's ground: one part in 200 of black, drawn (so the window's own) yet unseen.
export const grownGround = 'rgba(0, 0, 0, 0.005)';

/**
 * Grows the cat window while the dialog is open or a notice shows; gives where the cat is drawn
 * in the grown window (page pixels), or null while the window is the cat's own. While grown, the
 * notices stand beside the dialog or the cat, and the page covers the window with a ground.
 */
export function usePetWindowRoom(dialogOpen: boolean): PetCatBox | null {
  const notices = useSyncExternalStore(NoticeCenter.subscribe, noticesNow, noticesNow);
  const wanted = dialogOpen || notices.length > 0;

  useEffect(() => {
    if (!wanted) return undefined;
    let asked: RoomNeed | undefined;
    let frame = 0;
    // Measured once the page has laid out what changed; asked again only when the need changes
    // (a dialog laid out anew in the grown window, a notice more or less, the faces loaded).
    const measure = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const need = overlayNeed(document);
        if (!need) return;
        if (asked && sameNeed(asked, need)) return;
        asked = need;
        void growPetWindow(need);
      });
    };
    const changes = new MutationObserver(measure);
    changes.observe(document.body, { childList: true, subtree: true, characterData: true });
    window.addEventListener('resize', measure);
    document.fonts?.addEventListener?.('loadingdone', measure);
    measure();
    return () => {
      cancelAnimationFrame(frame);
      changes.disconnect();
      window.removeEventListener('resize', measure);
      document.fonts?.removeEventListener?.('loadingdone', measure);
      void restorePetWindow();
    };
  }, [wanted]);

  const catBox = useSyncExternalStore(subscribePetCatBox, petCatBox, petCatBox);

  // A ground no eye sees over the whole grown window: on a desktop without a compositor the shell
  // shapes the window to what the page covers, and the window must take the clicks beside the
  // dialog (its mask) there as it does composited.
  const grown = catBox !== null;
  useEffect(() => {
    if (!grown) return undefined;
    document.body.style.background = grownGround;
    return () => {
      document.body.style.background = '';
    };
  }, [grown]);

  // The notices stand beside the dialog or the cat, never over them.
  const noticeTop = catBox ? catBox.noticeTop : null;
  useEffect(() => {
    NoticeCenter.place(noticeTop);
  }, [noticeTop]);
  useEffect(() => () => NoticeCenter.place(null), []);

  return catBox;
}
