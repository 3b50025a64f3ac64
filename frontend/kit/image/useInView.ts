// Whether an element is within a screen of its scroll box's view: a list draws the pictures of
// the cards there only. One observer per scroll box serves all its elements.

import { useEffect, useState } from 'react';
import type { RefObject } from 'react';

type Listener = (inView: boolean) => void;

/** One box's height above and below it counts as in view, so a picture is ready when it shows. */
export const inViewMargin = '100% 0px';

const observers = new WeakMap<Element | Document, { observer: IntersectionObserver; listeners: Map<Element, Listener> }>();

/** The nearest ancestor that scrolls vertically (its view clips the element), else the document. */
export function scrollBoxOf(el: Element): Element | Document {
  for (let at = el.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return at;
  }
  return document;
}

function observe(el: Element, listener: Listener): () => void {
  const root = scrollBoxOf(el);
  let entry = observers.get(root);
  if (!entry) {
    const listeners = new Map<Element, Listener>();
    const observer = new IntersectionObserver(
      (changes) => {
        for (const change of changes) listeners.get(change.target)?.(change.isIntersecting);
      },
      { root: root === document ? null : (root as Element), rootMargin: inViewMargin },
    );
    entry = { observer, listeners };
    observers.set(root, entry);
  }
  const { observer, listeners } = entry;
  listeners.set(el, listener);
  observer.observe(el);
  return () => {
    observer.unobserve(el);
    listeners.delete(el);
  };
}

/** Whether `ref`'s element is near its view; true where the engine cannot tell (no observer). */
export function useInView(ref: RefObject<Element | null>): boolean {
  const supported = typeof IntersectionObserver !== 'undefined';
  const [inView, setInView] = useState(!supported);
  useEffect(() => {
    const el = ref.current;
    if (!el || !supported) return;
    return observe(el, setInView);
  }, [ref, supported]);
  return inView;
}
