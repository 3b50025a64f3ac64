// The kit's fonts; the app imports this module once.
import './fonts.css';

export const kitFontFamilies = ['Nunito', 'Noto Sans SC'] as const;
