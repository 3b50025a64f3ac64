/** The program's own icon picture (1024 × 1024), shown by the account pages and for a guest; the
 *  kit's artwork lives at frontend/assets/app-icon.png and the build hashes its name. */
export const appIconUrl: string = new URL('../../assets/app-icon.png', import.meta.url).href;
