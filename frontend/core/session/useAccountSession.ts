import { useCallback, useSyncExternalStore } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { LoginService, UsersService, showApiError, type User, type UserRegister } from '@/core/api';
import { useToastNotice } from '@/core/toast';
import { windowHomePath } from '@/core/routes/home';
import { readStoredToken, setAccessToken, subscribeAccessToken } from './token';

export const CURRENT_USER_KEY = 'currentUser';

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
      const answer = await LoginService.loginAccessToken({ formData: form });
      setAccessToken(answer.access_token);
      return options;
    },
    onSuccess: async (options) => {
      await queryClient.invalidateQueries({ queryKey: [CURRENT_USER_KEY] });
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
    onSettled: () => queryClient.invalidateQueries({ queryKey: ['users'] }),
  });
}

/** The session as this window's components see it: token, current user, log-in and log-out. */
export function useAccountSession(): AccountSession {
  const token = useSyncExternalStore(subscribeAccessToken, readStoredToken, () => null);
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const userQuery = useQuery({
    queryKey: [CURRENT_USER_KEY, token],
    queryFn: () => UsersService.readUserMe(),
    enabled: typeof token === 'string' && token !== '',
  });
  const loginMutation = useLoginMutation();
  const signUpMutation = useSignUpMutation();

  const logout = useCallback(
    (to: string | false = '/login') => {
      setAccessToken(null);
      queryClient.removeQueries({ queryKey: [CURRENT_USER_KEY] });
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
