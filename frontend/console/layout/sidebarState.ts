// The sidebar's stored choice: one cookie that outlives the layout for a week.
export const SIDEBAR_COOKIE_NAME = 'sidebar_state';
export const SIDEBAR_COOKIE_MAX_AGE = 60 * 60 * 24 * 7;
export const SIDEBAR_WIDTH = '16rem';
export const SIDEBAR_WIDTH_MOBILE = '18rem';
export const SIDEBAR_WIDTH_ICON = '3rem';
export const SIDEBAR_KEYBOARD_SHORTCUT = 'b';
export const MOBILE_BREAKPOINT = 768;

/**
 * Open or collapsed as the page's cookies say: the first "sidebar_state" decides, open only
 * for exactly "true"; without one, `fallback`.
 */
export function readSidebarCookie(cookies: string, fallback: boolean): boolean {
  for (const entry of cookies.split('; ')) {
    const at = entry.indexOf('=');
    const name = at < 0 ? entry : entry.slice(0, at);
    if (name === SIDEBAR_COOKIE_NAME) return at >= 0 && entry.slice(at + 1) === 'true';
  }
  return fallback;
}

export function sidebarCookie(open: boolean): string {
  return `${SIDEBAR_COOKIE_NAME}=${open ? 'true' : 'false'}; path=/; max-age=${SIDEBAR_COOKIE_MAX_AGE}`;
}
