// Press, drag and release on the cat, and its right click. Pointer positions are screen
// positions in page pixels; the shell takes window positions in physical pixels.

import { useCallback, useRef, type MouseEvent, type PointerEvent } from 'react';
import { PhysicalPosition, Window, isInShell } from '@/shell';
import { currentWindowLabel, getPetWindowPosition, keepPetInScreen } from '../petWindow';
import { popupCatMenu, type CatAction } from '../tray';
import type { PetPosition, PetSettings, PetSettingsPatch } from '../settings';

/** Page pixels the pointer must travel before a press becomes a drag. */
export const dragThreshold = 6;

interface DragRecord {
  pointerId: number;
  start: PetPosition;
  winStart: PetPosition | null;
  dragging: boolean;
  moved: boolean;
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

  const onPointerDown = useCallback((event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || latest.current.passThrough) return;
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // Moves outside the window are then lost; the drag still works inside.
    }
    const record: DragRecord = {
      pointerId: event.pointerId,
      start: { x: event.screenX, y: event.screenY },
      winStart: null,
      dragging: false,
      moved: false,
    };
    drag.current = record;
    if (!isInShell()) return;
    new Window(currentWindowLabel()).outerPosition().then(
      (pos) => {
        if (drag.current === record && isPosition(pos)) record.winStart = { x: pos.x, y: pos.y };
      },
      () => {},
    );
  }, []);

  const onPointerMove = useCallback((event: PointerEvent<HTMLElement>) => {
    const record = drag.current;
    if (!record || record.pointerId !== event.pointerId || latest.current.passThrough) return;
    const dx = event.screenX - record.start.x;
    const dy = event.screenY - record.start.y;
    if (!record.dragging && Math.hypot(dx, dy) >= dragThreshold) {
      record.dragging = true;
      record.moved = true;
    }
    if (!record.dragging || !isInShell() || !record.winStart) return;
    const ratio = window.devicePixelRatio || 1;
    const x = Math.round(record.winStart.x + dx * ratio);
    const y = Math.round(record.winStart.y + dy * ratio);
    lastMove.current = new Window(currentWindowLabel()).setPosition(new PhysicalPosition(x, y)).catch(() => {});
  }, []);

  const onPointerEnd = useCallback((event: PointerEvent<HTMLElement>) => {
    const record = drag.current;
    if (!record || record.pointerId !== event.pointerId) return;
    drag.current = null;
    try {
      event.currentTarget.releasePointerCapture(event.pointerId);
    } catch {
      // Already released.
    }
    if (!record.moved) {
      latest.current.onClick();
      return;
    }
    void (async () => {
      await lastMove.current;
      if (latest.current.keepInScreen) await keepPetInScreen();
      const position = await getPetWindowPosition();
      if (position) await latest.current.updateSettings({ position }).catch(() => {});
    })();
  }, []);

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
    },
    onContextMenu,
  };
}
