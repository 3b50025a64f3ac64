import { createRouter } from '@tanstack/react-router';
import { routeTree } from '@/app/routeTree';

/** This window's router over the route tree, on the document's real path (browser history). */
export function createAppRouter() {
  return createRouter({ routeTree });
}

export const appRouter = createAppRouter();

// Links, navigations and redirects are checked against the route tree by `tsc -b`.
declare module '@tanstack/react-router' {
  interface Register {
    router: typeof appRouter;
  }
}
