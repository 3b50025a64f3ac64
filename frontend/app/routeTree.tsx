import { createRootRoute, createRoute, lazyRouteComponent, redirect } from '@tanstack/react-router';
import { UsersService, readUser } from '@/core/api';
import { hasStoredToken } from '@/core/session/token';
import { ErrorPage, NotFoundPage } from '@/core/routes/ErrorPages';
import { windowHomePath } from '@/core/routes/home';
import { RootLayout } from '@/core/routes/RootLayout';

/** The product label after " - " in the web console's titles. */
export const CONSOLE_LABEL = 'PurrBox Console';

const title = (text: string) => () => ({ meta: [{ title: text }] });

/** A visitor who already holds a token goes home: the cat, or in the preference window its page. */
function homeWhenLoggedIn(): void {
  if (hasStoredToken()) throw redirect({ to: windowHomePath() });
}

export const rootRoute = createRootRoute({
  component: RootLayout,
  notFoundComponent: NotFoundPage,
  errorComponent: ErrorPage,
});

// Page modules load on first visit, each in a chunk of its own: the cat window never
// fetches the preference window's code.
export const IndexRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: '/',
  component: lazyRouteComponent(() => import('@/pet/index'), 'component'),
  head: title('PurrBox'),
});

export const PreferenceRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: '/preference',
  component: lazyRouteComponent(() => import('@/preference/preference'), 'component'),
  head: title('PurrBox Preferences'),
});

export const LoginRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: '/login',
  beforeLoad: homeWhenLoggedIn,
  component: lazyRouteComponent(() => import('@/console/login'), 'component'),
  staticData: { lang: 'zh-CN' },
  head: title('登录 - PurrBox'),
});

export const SignupRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: '/signup',
  beforeLoad: homeWhenLoggedIn,
  component: lazyRouteComponent(() => import('@/console/signup'), 'component'),
  staticData: { lang: 'zh-CN' },
  head: title('申请账号 - PurrBox'),
});

export const RecoverPasswordRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: '/recover-password',
  beforeLoad: homeWhenLoggedIn,
  component: lazyRouteComponent(() => import('@/console/recover-password'), 'component'),
  staticData: { lang: 'en' },
  head: title(`Recover Password - ${CONSOLE_LABEL}`),
});

export interface ResetPasswordSearch {
  token: string;
}

export const ResetPasswordRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: '/reset-password',
  // The search parser reads 123 as a number and true as a boolean: only text counts.
  validateSearch: (search: Record<string, unknown>): ResetPasswordSearch => ({
    token: typeof search.token === 'string' ? search.token : '',
  }),
  beforeLoad: ({ search }) => {
    homeWhenLoggedIn();
    if (search.token === '') throw redirect({ to: '/login' });
  },
  component: lazyRouteComponent(() => import('@/console/reset-password'), 'component'),
  staticData: { lang: 'en' },
  head: title(`Reset Password - ${CONSOLE_LABEL}`),
});

export const LayoutRoute = createRoute({
  getParentRoute: () => rootRoute,
  id: '_layout',
  beforeLoad: () => {
    if (!hasStoredToken()) throw redirect({ to: '/login' });
  },
  // Its own chunk: the cat window never loads the console's sidebar and menus.
  component: lazyRouteComponent(() => import('@/console/WebLayout'), 'WebLayout'),
  staticData: { lang: 'en' },
});

export const LayoutDashboardRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/dashboard',
  component: lazyRouteComponent(() => import('@/console/dashboard'), 'component'),
  head: title('Dashboard - PurrBox'),
});

export const LayoutSettingsRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/settings',
  component: lazyRouteComponent(() => import('@/console/settings'), 'component'),
  head: title(`Settings - ${CONSOLE_LABEL}`),
});

export const LayoutAdminRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/admin',
  // Asked of the server directly, outside the query client: a refused token fails the route.
  beforeLoad: async () => {
    const me = readUser(await UsersService.readUserMe());
    if (me?.is_superuser !== true) throw redirect({ to: windowHomePath() });
  },
  component: lazyRouteComponent(() => import('@/console/admin'), 'component'),
  head: title(`Admin - ${CONSOLE_LABEL}`),
});

export const routeTree = rootRoute.addChildren([
  IndexRoute,
  LayoutRoute.addChildren([LayoutAdminRoute, LayoutDashboardRoute, LayoutSettingsRoute]),
  LoginRoute,
  PreferenceRoute,
  RecoverPasswordRoute,
  ResetPasswordRoute,
  SignupRoute,
]);
