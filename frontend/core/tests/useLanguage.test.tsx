// The language a screen reads without being told: in a window the settings record its page root
// holds, on a console page the route's own; a change redraws every screen, memoised ones too.

import { memo, type ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { RouterProvider, createMemoryHistory, createRootRoute, createRoute, createRouter } from '@tanstack/react-router';
import { updatePetSettings, usePetSettings } from '@/core/desktop';
import { LanguageProvider, useLanguage, useT } from '@/core/i18n/useLanguage';
import { RootLayout } from '@/core/routes/RootLayout';

afterEach(async () => {
  cleanup();
  await updatePetSettings({ language: 'zh-CN' });
});

/** A screen that takes no props, memoised as the catalogue's cards are: only the hook can move it. */
const Probe = memo(function Probe() {
  const t = useT();
  return <p data-testid="probe">{`${useLanguage()} ${t('cancel')}`}</p>;
});
const probe = () => screen.getByTestId('probe').textContent;

/** What the two windows' page roots do: their settings' language for everything below. */
function WindowPage({ children }: { children: ReactNode }) {
  const { settings } = usePetSettings();
  return <LanguageProvider language={settings.language}>{children}</LanguageProvider>;
}

describe('useLanguage in a window', () => {
  it('reads the settings record, and a switch redraws the screen in the new language', async () => {
    render(
      <WindowPage>
        <Probe />
      </WindowPage>,
    );
    expect(probe()).toBe('zh-CN 取消');
    await act(() => updatePetSettings({ language: 'en' }));
    expect(probe()).toBe('en Cancel');
    await act(() => updatePetSettings({ language: 'zh-CN' }));
    expect(probe()).toBe('zh-CN 取消');
  });

  it('is Chinese where no page says a language', () => {
    render(<Probe />);
    expect(probe()).toBe('zh-CN 取消');
  });
});

describe('useLanguage on a console page', () => {
  function mountAt(path: string) {
    window.scrollTo = () => {};
    const root = createRootRoute({ component: RootLayout });
    const page = (routePath: string, lang?: 'zh-CN' | 'en') =>
      createRoute({ getParentRoute: () => root, path: routePath, component: Probe, staticData: lang ? { lang } : {} });
    const layout = createRoute({ getParentRoute: () => root, id: '_console', staticData: { lang: 'en' } });
    const nested = createRoute({ getParentRoute: () => layout, path: '/console-page', component: Probe });
    const router = createRouter({
      routeTree: root.addChildren([page('/chinese-page', 'zh-CN'), page('/english-page', 'en'), page('/undeclared'), layout.addChildren([nested])]),
      history: createMemoryHistory({ initialEntries: [path] }),
    });
    render(<RouterProvider router={router} />);
    return router;
  }

  it.each([
    ['a page that declares Chinese', '/chinese-page', 'zh-CN 取消'],
    ['a page that declares English', '/english-page', 'en Cancel'],
    ['a page below a layout that declares English', '/console-page', 'en Cancel'],
    ['a page that declares none', '/undeclared', 'zh-CN 取消'],
  ])('%s (%s) reads %j', async (_name, path, shown) => {
    mountAt(path);
    expect((await screen.findByTestId('probe')).textContent).toBe(shown);
  });

  it('follows the route, not the settings record, and changes with the route', async () => {
    await updatePetSettings({ language: 'en' });
    const router = mountAt('/chinese-page');
    expect((await screen.findByTestId('probe')).textContent).toBe('zh-CN 取消');
    act(() => router.history.push('/english-page'));
    await waitFor(() => expect(probe()).toBe('en Cancel'));
  });
});
