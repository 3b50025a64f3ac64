// The catalogue hook inside a preference page of the shell stand-in, against the fake back end,
// under fake timers; "main" is a second page of the same stand-in that listens for settings.

import { vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { QueryClientProvider, notifyManager, useQuery } from '@tanstack/react-query';
import { ApiConfig, CreditsService, UsersService } from '@/core/api';
import { createAppQueryClient } from '@/core/queryClient';
import { NoticeCenter } from '@/core/toast';
import { createStandinPage, createStandinShell, type StandinShell } from '@/shell/standin';
import type { ShellGlobal } from '@/shell/core';
import type { PetSettings } from '@/core/desktop/petSettingsRecord';
import { startFakeBackend, type FakeBackend, type LogEntry } from '@/test-server/server';
import { useCatalogue, type Catalogue } from '../useCatalogue';

const realSetTimeout = globalThis.setTimeout;
const realSleep = (ms: number) => new Promise<void>((resolve) => realSetTimeout(resolve, ms));

export async function startBackend(): Promise<FakeBackend> {
  const backend = await startFakeBackend({ seed: 'test' });
  ApiConfig.BASE = backend.origin;
  ApiConfig.TOKEN = () => localStorage.getItem('access_token') ?? '';
  return backend;
}

/**
 * Fake clocks for the page's timers; the network and the stand-in's own waits stay real. The
 * query library's notices to components go out on microtasks, not on the faked zero timeout,
 * which the fake clock can drop between a network answer and the next tick.
 */
export function useFakeClock(): void {
  notifyManager.setScheduler((cb) => queueMicrotask(cb));
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
}

/** Lets the page's due timers and promises run. */
export const tick = (ms = 0) =>
  act(async () => {
    if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(ms);
  });

/** Waits (on the real clock, letting due page work run) until the check stops throwing. */
export async function until(check: () => unknown, timeoutMs = 30000): Promise<void> {
  const deadline = performance.now() + timeoutMs;
  for (;;) {
    await tick(0);
    try {
      if (check() !== false) return;
      if (performance.now() >= deadline) throw new Error('condition still false');
    } catch (error) {
      if (performance.now() >= deadline) throw error;
    }
    await realSleep(10);
  }
}

async function loadPetModules(global: ShellGlobal) {
  vi.resetModules();
  const win = window as unknown as { __PURRBOX_SHELL__?: ShellGlobal };
  win.__PURRBOX_SHELL__ = global;
  try {
    const [settings, hook] = await Promise.all([import('@/core/desktop/settings'), import('@/core/desktop/usePetSettings')]);
    return { ...settings, ...hook };
  } finally {
    delete win.__PURRBOX_SHELL__;
  }
}

export interface MountOptions {
  section?: string;
  /** Stored settings record. */
  settings?: Partial<PetSettings>;
}

export async function mountCatalogue(options: MountOptions = {}) {
  const shell: StandinShell = createStandinShell({
    fixtures: options.settings ? { files: { 'pet-settings.json': JSON.stringify({ settings: options.settings }) } } : {},
  });
  const main = await loadPetModules(createStandinPage(shell, 'main').global);
  const pref = await loadPetModules(createStandinPage(shell, 'preference').global);
  const heardAtMain: PetSettings[] = [];
  const stopMain = await main.onPetSettingsChanged((record) => heardAtMain.push(record));

  const toasts: { type: string; message: string }[] = [];
  const stopToasts = NoticeCenter.subscribe(() => {
    const last = NoticeCenter.notices[NoticeCenter.notices.length - 1];
    if (last && !toasts.some((t) => (t as { id?: string }).id === last.id)) toasts.push({ ...last });
  });
  const closed: string[] = [];

  const client = createAppQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const { result, unmount } = renderHook(
    () => {
      const [section, setSection] = useState(options.section ?? 'backpack');
      const pet = pref.usePetSettings();
      const catalogue = useCatalogue({
        activeSection: section,
        settings: pet.settings,
        updateSettings: pet.updateSettings,
        onCatRenamed: (id) => closed.push(`rename:${id}`),
        onCatPurchased: (id) => closed.push(`purchase:${id}`),
      });
      // Other parts of the page observe these two keys (the ledger section, the session).
      const token = catalogue.token;
      useQuery({
        queryKey: ['creditsLedger', token],
        queryFn: () => CreditsService.listMyLedger({ skip: 0, limit: 50 }),
        enabled: !!token,
      });
      useQuery({ queryKey: ['currentUser', token], queryFn: () => UsersService.readUserMe(), enabled: !!token });
      return { section, setSection, pet, catalogue };
    },
    { wrapper },
  );
  await until(() => result.current.pet.ready);

  return {
    shell,
    client,
    main,
    heardAtMain,
    toasts,
    closed,
    get catalogue(): Catalogue {
      return result.current.catalogue;
    },
    setSection: (section: string) => act(() => result.current.setSection(section)),
    /** The desktop fields of the stored record. */
    stored: () => (shell.storeFile('pet-settings.json') as { settings?: Partial<PetSettings> } | undefined)?.settings,
    unmount() {
      unmount();
      stopToasts();
      stopMain();
      client.clear();
      shell.dispose();
    },
  };
}

export type MountedCatalogue = Awaited<ReturnType<typeof mountCatalogue>>;

/** Operation names of the logged requests after `since`. */
export const operations = (backend: FakeBackend, since = 0, only?: readonly string[]) =>
  backend
    .requests({ since })
    .map((entry: LogEntry) => entry.operation ?? entry.path)
    .filter((op) => !only || only.includes(op));

export const lastSeq = (backend: FakeBackend) => backend.requests().at(-1)?.seq ?? 0;
