// The kit's fonts; the app declares them once, where it starts.
import fontFaces from './fonts.css?inline';

export const kitFontFamilies = ['Nunito', 'Noto Sans SC'] as const;

const marker = 'data-kit-fonts';

function declare(doc: Document): void {
  if (doc.head.querySelector(`style[${marker}]`)) return;
  const style = doc.createElement('style');
  style.setAttribute(marker, '');
  style.textContent = fontFaces;
  doc.head.appendChild(style);
}

/**
 * Declares the kit's font faces in the document. A face loads only when a glyph of it is drawn;
 * a document hidden from the start (a window made hidden) still lays its text out, which would
 * load every face it names for text nobody sees, so it declares them once it is first shown.
 */
export function declareKitFonts(doc: Document = document): void {
  if (doc.visibilityState !== 'hidden') {
    declare(doc);
    return;
  }
  const onChange = () => {
    if (doc.visibilityState === 'hidden') return;
    doc.removeEventListener('visibilitychange', onChange);
    declare(doc);
  };
  doc.addEventListener('visibilitychange', onChange);
}
