// Mounts a fresh copy of the cat page in jsdom, inside a memory router and a query client of
// its own, optionally as window "main" of a shell stand-in.

import { vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import {
  RouterProvider,
  createMemoryHistory,
  createRootRoute,
  createRouter,
} from '@tanstack/react-router';
import { createStandinPage, createStandinShell, type StandinShell } from '@/shell/standin';
import type { ShellFixtures } from '@/shell/standin';
import type { ShellGlobal } from '@/shell/core';

export interface MountOptions {
  /** Run as window "main" of a stand-in with these fixtures; outside the shell when absent. */
  shell?: Partial<ShellFixtures>;
  settings?: object;
  devicePixelRatio?: number;
  /** Runs on the page's own copy of the desktop state before the page loads. */
  beforePage?: (desktop: typeof import('@/core/desktop')) => void;
}

export interface MountedCatPage {
  shell: StandinShell | undefined;
  root: HTMLElement;
  unmount(): void;
  /** The picture element, or null when none is drawn. */
  picture(): HTMLImageElement | null;
  bubble(): string | null;
  state(): string | null;
  localCatGif: string;
}

export function storing(settings: object): Partial<ShellFixtures> {
  return { files: { 'pet-settings.json': JSON.stringify({ settings }) } };
}

/** Lets promises and timers due now run (fake timers). */
export const flush = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

export async function mountCatPage(options: MountOptions = {}): Promise<MountedCatPage> {
  vi.resetModules();
  const win = window as unknown as { __PURRBOX_SHELL__?: ShellGlobal };
  let shell: StandinShell | undefined;
  if (options.shell || options.settings) {
    shell = createStandinShell({
      fixtures: { ...(options.settings ? storing(options.settings) : {}), ...options.shell },
    });
    win.__PURRBOX_SHELL__ = createStandinPage(shell, 'main').global;
  } else {
    delete win.__PURRBOX_SHELL__;
  }
  // The router restores the scroll position, which jsdom lacks.
  window.scrollTo = () => {};
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    value: options.devicePixelRatio ?? 1,
  });
  let page: typeof import('../DesktopCatPage');
  let defaults: typeof import('@/core/desktop');
  try {
    defaults = await import('@/core/desktop');
    options.beforePage?.(defaults);
    page = await import('../DesktopCatPage');
  } finally {
    delete win.__PURRBOX_SHELL__;
  }
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const rootRoute = createRootRoute({ component: page.DesktopCatPage });
  const router = createRouter({
    routeTree: rootRoute,
    history: createMemoryHistory({ initialEntries: ['/'] }),
  });
  const view = render(
    <QueryClientProvider client={client}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  await flush();
  await flush();
  const root = () => view.container.querySelector<HTMLElement>('[data-testid="desktop-cat-page"]');
  // The page's chunk loads in real time: a loaded machine takes a while.
  const realNow = () => (vi.isFakeTimers() ? vi.getRealSystemTime() : Date.now());
  const deadline = realNow() + 20_000;
  while (!root() && realNow() < deadline) await flush(10);
  const found = root();
  if (!found) throw new Error('the cat page did not render');
  return {
    shell,
    root: found,
    unmount: () => {
      view.unmount();
      client.clear();
    },
    picture: () => found.querySelector('img'),
    bubble: () => found.querySelector('.z-10')?.textContent ?? null,
    state: () => found.getAttribute('data-cat-state'),
    localCatGif: defaults.localCatGif,
  };
}
