import { afterEach, describe, expect, it } from 'vitest';
import { declareKitFonts } from '../fonts';

// A fresh document whose visibility the test sets.
function documentShown(state: 'visible' | 'hidden') {
  const doc = document.implementation.createHTMLDocument('fonts');
  let current: DocumentVisibilityState = state;
  Object.defineProperty(doc, 'visibilityState', { get: () => current });
  const become = (next: DocumentVisibilityState) => {
    current = next;
    doc.dispatchEvent(new Event('visibilitychange'));
  };
  const declared = () => doc.head.querySelectorAll('style[data-kit-fonts]');
  return { doc, become, declared };
}

describe('declareKitFonts', () => {
  afterEach(() => document.head.querySelectorAll('style[data-kit-fonts]').forEach((s) => s.remove()));

  it('declares the faces at once in a shown document, and once only', () => {
    const { doc, declared } = documentShown('visible');
    declareKitFonts(doc);
    declareKitFonts(doc);
    expect(declared()).toHaveLength(1);
    expect(declared()[0].textContent).toContain('@font-face');
    expect(declared()[0].textContent).toContain("'Noto Sans SC'");
  });

  it('waits in a document hidden from the start until it is first shown, and keeps them when hidden again', () => {
    const { doc, become, declared } = documentShown('hidden');
    declareKitFonts(doc);
    become('hidden');
    expect(declared()).toHaveLength(0);
    become('visible');
    expect(declared()).toHaveLength(1);
    become('hidden');
    become('visible');
    expect(declared()).toHaveLength(1);
  });
});
