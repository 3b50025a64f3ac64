// Press, drag and release on the cat, and its right click. Pointer positions are screen
// positions in page pixels; the shell takes window positions in physical pixels.

import { useCallback, useRef, type MouseEvent, type PointerEvent } from 'react';
import { PhysicalPosition, Window, isInShell } from '@/shell';
import { currentWindowLabel, getPetWindowPosition, keepPetInScreen } from '@/core/desktop';
import { popupCatMenu, type CatAction } from '@/core/desktop';
import type { PetPosition, PetSettings, PetSettingsPatch } from '@/core/desktop';

/** Page pixels the pointer must travel before a press becomes a drag. */
export const dragThreshold = 6;

interface DragRecord {
  pointerId: number;
  start: PetPosition;
  winStart: PetPosition | null;
  dragging: boolean;
  moved: boolean;
  /** The pointer's latest offset from `start`, page pixels. */
  offset: PetPosition;
  /** Settles once the window's position has been answered (or refused). */
  winStartRead: Promise<void>;
  /** False once the record is replaced, or its release no longer waits for `winStart`. */
  live: boolean;
}

export interface CatPointerOptions {
  passThrough: boolean;
  keepInScreen: boolean;
  onClick(): void;
  onCatAction(action: CatAction): void;
  updateSettings(patch: PetSettingsPatch): Promise<PetSettings>;
}

function isPosition(value: unknown): value is PetPosition {
  const p = value as PetPosition | null;
  return !!p && typeof p.x === 'number' && typeof p.y === 'number';
}

export function useCatPointer(options: CatPointerOptions) {
  const latest = useRef(options);
  latest.current = options;
  const drag = useRef<DragRecord | null>(null);
  // The last move sent, so that the release reads the position after it has landed.
  const lastMove = useRef<Promise<unknown>>(Promise.resolve());

  // The window to `winStart` plus the latest offset, in physical pixels.
  const follow = useCallback((record: DragRecord) => {
    if (!record.dragging || !record.winStart) return;
    const ratio = window.devicePixelRatio || 1;
    const x = Math.round(record.winStart.x + record.offset.x * ratio);
    const y = Math.round(record.winStart.y + record.offset.y * ratio);
    lastMove.current = new Window(currentWindowLabel()).setPosition(new PhysicalPosition(x, y)).catch(() => {});
  }, []);

  const onPointerDown = useCallback((event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || latest.current.passThrough) return;
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // Moves outside the window are then lost; the drag still works inside.
    }
    if (drag.current) drag.current.live = false;
    const record: DragRecord = {
      pointerId: event.pointerId,
      start: { x: event.screenX, y: event.screenY },
      winStart: null,
      dragging: false,
      moved: false,
      offset: { x: 0, y: 0 },
      winStartRead: Promise.resolve(),
      live: true,
    };
    drag.current = record;
    if (!isInShell()) return;
    // On a busy machine the answer may come after the first moves, or after the release: the
    // window then catches up with the pointer at once.
    record.winStartRead = new Window(currentWindowLabel()).outerPosition().then(
      (pos) => {
        if (!record.live || !isPosition(pos)) return;
        record.winStart = { x: pos.x, y: pos.y };
        follow(record);
      },
      () => {},
    );
  }, [follow]);

  // The end of a drag: a release, a cancel, or a sign that the release was lost on its way.
  const finish = useCallback((record: DragRecord, target: HTMLElement, pointerId: number) => {
    if (drag.current !== record) return;
    drag.current = null;
    try {
      if (target.hasPointerCapture(pointerId)) target.releasePointerCapture(pointerId);
    } catch {
      // Already released.
    }
    if (!record.moved) {
      record.live = false;
      latest.current.onClick();
      return;
    }
    void (async () => {
      await record.winStartRead;
      record.live = false;
      await lastMove.current;
      if (latest.current.keepInScreen) await keepPetInScreen();
      const position = await getPetWindowPosition();
      if (position) await latest.current.updateSettings({ position }).catch(() => {});
    })();
  }, []);

  const onPointerMove = useCallback((event: PointerEvent<HTMLElement>) => {
    const record = drag.current;
    if (!record || record.pointerId !== event.pointerId || latest.current.passThrough) return;
    const dx = event.screenX - record.start.x;
    const dy = event.screenY - record.start.y;
    record.offset = { x: dx, y: dy };
    if (!record.dragging && Math.hypot(dx, dy) >= dragThreshold) {
      record.dragging = true;
      record.moved = true;
    }
    if (isInShell()) follow(record);
    // A move with the button no longer held: its release never came. The drag ends here, where
    // the pointer let go, rather than at the next press.
    if ((event.buttons & 1) === 0) finish(record, event.currentTarget, event.pointerId);
  }, [follow, finish]);

  const onPointerEnd = useCallback((event: PointerEvent<HTMLElement>) => {
    const record = drag.current;
    if (!record || record.pointerId !== event.pointerId) return;
    finish(record, event.currentTarget, event.pointerId);
  }, [finish]);

  const onContextMenu = useCallback((event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    if (latest.current.passThrough || !isInShell()) return;
    void popupCatMenu({ onCatAction: (action) => latest.current.onCatAction(action) });
  }, []);

  return {
    pointerHandlers: {
      onPointerDown,
      onPointerMove,
      onPointerUp: onPointerEnd,
      onPointerCancel: onPointerEnd,
      onLostPointerCapture: onPointerEnd,
    },
    onContextMenu,
  };
}
