// Where the back end is. No imports: the build reads it too, to write the cat window's first
// picture into the document.

const DEFAULT_SERVER_ORIGIN = 'https://api.purrbox.app';

/** The back-end origin for a build setting (VITE_API_BASE), else the production server, without a trailing slash. */
export function serverOrigin(base: string | undefined): string {
  return (base || DEFAULT_SERVER_ORIGIN).replace(/\/+$/, '');
}

/** The walk of the first built-in cat, on the back end's image host. */
export const defaultCatWalkPath = '/static/cats/00000000-0000-0000-0000-000000000001/walk.gif';
