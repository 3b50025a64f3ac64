// Renders a piece of a page as the app does: inside a router (at "/preference") and a query
// client whose caches end the session on a refused token. Queries are not retried here.

import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { cleanup, configure, render } from '@testing-library/react';
import { MutationCache, QueryCache, QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider, createMemoryHistory, createRootRoute, createRouter } from '@tanstack/react-router';
import { handleUnauthorized } from '@/core/queryClient';

// A loaded CI machine renders slowly: roomy deadlines for the waits and the tests that use this.
configure({ asyncUtilTimeout: 15000 });
vi.setConfig({ testTimeout: 60000 });

export function renderInApp(draw: () => ReactNode, path = '/preference') {
  const client = new QueryClient({
    queryCache: new QueryCache({ onError: handleUnauthorized }),
    mutationCache: new MutationCache({ onError: handleUnauthorized }),
    defaultOptions: { queries: { retry: false } },
  });
  // The router restores the scroll position, which jsdom lacks.
  window.scrollTo = () => {};
  const router = createRouter({
    routeTree: createRootRoute({ component: () => <>{draw()}</> }),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const view = render(
    <QueryClientProvider client={client}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  return {
    client,
    router,
    view,
    unmount: () => {
      cleanup();
      client.clear();
    },
  };
}
