import { useId } from 'react';

/** Joins class names in the given order, dropping empty ones. */
export function cx(...names: Array<string | false | null | undefined>): string {
  return names.filter(Boolean).join(' ');
}

/** A page-unique id fit for element ids: React's id without colons or other punctuation. */
export function useKitId(prefix: string): string {
  return prefix + useId().replace(/[^A-Za-z0-9_-]/g, '');
}

/** Looks a local class name up in a style module; unknown names give no class. */
export function pick(styles: Record<string, string>, local: string | undefined | false): string | undefined {
  return local ? styles[local] : undefined;
}

/** The attribute that draws the kit's keyboard-focus mark on a control focused by script. */
export const focusMarkAttribute = 'data-focus-mark';

/**
 * Focuses `el` and draws the kit's keyboard-focus mark on it (Switch draws it), though the focus
 * came from script: engines draw :focus-visible then only after keyboard use, so a control the
 * page points the user to would show nothing. The mark goes once focus moves elsewhere in the
 * page or the pointer is pressed. Answers the call that takes it off at once.
 */
export function focusWithMark(el: HTMLElement): () => void {
  const doc = el.ownerDocument;
  const off = () => {
    el.removeAttribute(focusMarkAttribute);
    doc.removeEventListener('focusin', onFocusIn, true);
    doc.removeEventListener('pointerdown', off, true);
  };
  const onFocusIn = (event: FocusEvent) => {
    if (event.target !== el) off();
  };
  el.setAttribute(focusMarkAttribute, '');
  doc.addEventListener('focusin', onFocusIn, true);
  doc.addEventListener('pointerdown', off, true);
  el.focus({ preventScroll: true });
  return off;
}
