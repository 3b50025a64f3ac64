// The cat window document's first picture is the cat page's: another page, or an error page in
// its place, takes it away at once.

import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider, createMemoryHistory, createRootRoute, createRouter } from '@tanstack/react-router';
import { routeTree } from '@/app/routeTree';
import { ErrorPage } from '@/core/routes/ErrorPages';
import { firstCatPicture, firstCatPictureScript } from '@/core/desktop/firstPictureMarkup';
import { maxPicturePixels } from '@/kit/image/pictureSize';

const makeFirstPicture = () => {
  new Function(firstCatPictureScript('http://127.0.0.1:9/walk.gif', '/assets/cat-walk.gif', maxPicturePixels))();
  expect(firstCatPicture()).not.toBeNull();
};

afterEach(() => {
  cleanup();
  firstCatPicture()?.remove();
});

describe('the first cat picture outside the cat page', () => {
  it('goes once the router lands on another page', async () => {
    makeFirstPicture();
    window.scrollTo = () => {};
    const router = createRouter({ routeTree, history: createMemoryHistory({ initialEntries: ['/login'] }) });
    render(
      <QueryClientProvider client={new QueryClient()}>
        <RouterProvider router={router} />
      </QueryClientProvider>,
    );
    // The log-in page's chunk brings the form libraries: their first load can take a while.
    await waitFor(() => expect(firstCatPicture()).toBeNull(), { timeout: 15_000 });
  });

  it('goes with an error page', () => {
    makeFirstPicture();
    const router = createRouter({
      routeTree: createRootRoute({ component: ErrorPage }),
      history: createMemoryHistory({ initialEntries: ['/'] }),
    });
    render(<RouterProvider router={router} />);
    return waitFor(() => expect(firstCatPicture()).toBeNull());
  });
});
