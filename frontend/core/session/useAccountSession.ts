import { useCallback, useSyncExternalStore } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import {
  LoginService,
  UsersService,
  currentUserKey,
  currentUserQuery,
  refresh,
  refreshPlans,
  showApiError,
  usersKey,
  type User,
  type UserRegister,
} from '@/core/api';
import { useToastNotice } from '@/core/toast';
import { windowHomePath } from '@/core/routes/home';
import { readStoredToken, setAccessToken, subscribeAccessToken, tokenOfLoginAnswer } from './token';

export interface LoginOptions {
  /** Where to go after a log-in; false stays. Absent: the window's home. */
  redirectTo?: string | false;
}

export interface LoginVariables {
  username: string;
  password: string;
  options?: LoginOptions;
}

export interface AccountSession {
  token: string | null;
  user: User | undefined;
  userLoading: boolean;
  loginMutation: ReturnType<typeof useLoginMutation>;
  signUpMutation: ReturnType<typeof useSignUpMutation>;
  logout: (to?: string | false) => void;
}

function useLoginMutation() {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { showErrorToast } = useToastNotice();
  return useMutation({
    mutationFn: async ({ options, ...form }: LoginVariables) => {
      setAccessToken(tokenOfLoginAnswer(await LoginService.loginAccessToken({ formData: form })));
      return options;
    },
    onSuccess: async (options) => {
      await refresh(queryClient, refreshPlans.afterLogin());
      const target = options?.redirectTo;
      if (target === false) return;
      // The preference window's home is its own page, never the cat.
      await navigate({ to: target ?? windowHomePath() });
    },
    onError: (error) => showApiError(showErrorToast, error),
  });
}

function useSignUpMutation() {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { showErrorToast } = useToastNotice();
  return useMutation({
    mutationFn: (record: UserRegister) => UsersService.registerUser({ requestBody: record }),
    onSuccess: () => navigate({ to: '/login' }),
    onError: (error) => showApiError(showErrorToast, error),
    onSettled: () => queryClient.invalidateQueries({ queryKey: usersKey() }),
  });
}

/** The session as this window's components see it: token, current user, log-in and log-out. */
export function useAccountSession(): AccountSession {
  const token = useSyncExternalStore(subscribeAccessToken, readStoredToken, () => null);
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const userQuery = useQuery(currentUserQuery(token));
  const loginMutation = useLoginMutation();
  const signUpMutation = useSignUpMutation();

  const logout = useCallback(
    (to: string | false = '/login') => {
      setAccessToken(null);
      queryClient.removeQueries({ queryKey: currentUserKey() });
      if (to !== false) void navigate({ to });
    },
    [queryClient, navigate],
  );

  return {
    token,
    user: userQuery.data,
    userLoading: userQuery.isLoading,
    loginMutation,
    signUpMutation,
    logout,
  };
}
