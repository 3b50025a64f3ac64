// Hide on hover: while it is on, the page polls the pointer's screen position from the shell
// (a hidden window gets no pointer events) and fades the cat out while the pointer is over the
// window, letting input through to what lies below.

import { useEffect, useRef, useState } from 'react';
import { Window, isInShell } from '@/shell';
import { currentWindowLabel, petCatBox, setPetHoverHidden, setPetIgnoreCursor } from '@/core/desktop';

export const hoverCheckInterval = 50;

/** The longest delay a timer holds (about 24.8 days); a longer one would fire at once. */
export const longestTimerDelay = 2 ** 31 - 1;

async function pointerInsideWindow(): Promise<boolean> {
  // Grown for a dialog or a notice: they take the pointer, and a hidden cat would let their
  // clicks through.
  if (petCatBox()) return false;
  const here = new Window(currentWindowLabel());
  const [cursor, pos, size] = await Promise.all([here.cursorPosition(), here.outerPosition(), here.outerSize()]);
  return (
    pos.x <= cursor.x && cursor.x < pos.x + size.width && pos.y <= cursor.y && cursor.y < pos.y + size.height
  );
}

/** Gives the hover-hidden flag of the page. */
export function useHoverHide(hideOnHover: boolean, delaySeconds: number, passThrough: boolean): boolean {
  const [hidden, setHidden] = useState(false);
  const passThroughRef = useRef(passThrough);
  passThroughRef.current = passThrough;
  const active = hideOnHover && isInShell();

  // Off (or outside the shell): the flag stays clear and click-through follows the setting.
  useEffect(() => {
    if (active) return;
    setPetHoverHidden(false);
    setHidden(false);
    void setPetIgnoreCursor(passThrough);
  }, [active, passThrough]);

  useEffect(() => {
    if (!active) return undefined;
    let stopped = false;
    let inside = false;
    let hideTimer: ReturnType<typeof setTimeout> | undefined;
    let nextTimer: ReturnType<typeof setTimeout> | undefined;

    const hide = () => {
      hideTimer = undefined;
      setPetHoverHidden(true);
      setHidden(true);
      void setPetIgnoreCursor(true);
    };
    const show = () => {
      setPetHoverHidden(false);
      setHidden(false);
      void setPetIgnoreCursor(passThroughRef.current);
    };

    const check = async () => {
      try {
        const now = await pointerInsideWindow();
        if (stopped) return;
        if (now !== inside) {
          clearTimeout(hideTimer);
          hideTimer = undefined;
          if (now) {
            // The stored delay has no upper bound; the timer has one.
            const delay = Math.min(longestTimerDelay, Math.max(0, Number(delaySeconds) || 0) * 1000);
            if (delay === 0) hide();
            else hideTimer = setTimeout(hide, delay);
          } else {
            show();
          }
          inside = now;
        }
      } catch {
        // The last result stands.
      }
      if (!stopped) nextTimer = setTimeout(() => void check(), hoverCheckInterval);
    };
    void check();

    return () => {
      stopped = true;
      clearTimeout(hideTimer);
      clearTimeout(nextTimer);
      setPetHoverHidden(false);
      setHidden(false);
      void setPetIgnoreCursor(passThroughRef.current);
    };
  }, [active, delaySeconds]);

  return hidden;
}
