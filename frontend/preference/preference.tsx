// Route module of "/preference": its own lazy chunk.
import { PreferencePage } from './PreferencePage';

export const component = PreferencePage;
