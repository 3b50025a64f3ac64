import { createRouter } from '@tanstack/react-router';
import { routeTree } from '@/core/routes/tree';

/** This window's router over the route tree, on the document's real path (browser history). */
export function createAppRouter() {
  return createRouter({ routeTree });
}

export const appRouter = createAppRouter();
