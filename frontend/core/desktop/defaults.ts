// Picture addresses the pet code falls back on.

import { API_SERVER_ORIGIN } from '@/core/api/core';
import { defaultCatWalkPath } from '@/core/api/origin';
import catWalkGif from '@/assets/cat-walk.gif';

/** Walk animation of the built-in cats: the first built-in cat's, on the back end's image host. */
export const defaultCatGifUrl = `${API_SERVER_ORIGIN}${defaultCatWalkPath}`;

/** The walk animation that travels inside the application, on the page's own origin. */
export const localCatGif: string = new URL(
  catWalkGif,
  typeof window !== 'undefined' ? window.location.href : 'purrbox://localhost/',
).href;
