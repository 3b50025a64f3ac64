import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { ApiError, CancelError, type RequestSpec } from '@/core/api';
import { createAppQueryClient, handleUnauthorized, pageLocation } from '@/core/queryClient';

const spec: RequestSpec = { method: 'GET', url: '/api/v1/users/me' };
const apiError = (status: number, body: unknown = { detail: 'x' }) =>
  new ApiError(spec, { url: 'http://api/api/v1/users/me', ok: false, status, statusText: '', body }, 'x');
const coded = (status: number, error: unknown) => apiError(status, { detail: { error } });

let assign: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  localStorage.setItem('access_token', 'tok');
  assign = vi.spyOn(pageLocation, 'assign').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  localStorage.clear();
});

describe('handleUnauthorized', () => {
  it.each([
    ['401', apiError(401), true],
    ['403', apiError(403), true],
    ['401 with an action refusal code', coded(401, 'NOT_YOUR_CAT'), true],
    ['403 CREDENTIALS_INVALID', coded(403, 'CREDENTIALS_INVALID'), true],
    ['403 without a body', apiError(403, undefined), true],
    ['403 with a code that is no text', coded(403, 14), true],
    ['403 NOT_YOUR_CAT (renaming a bought cat)', coded(403, 'NOT_YOUR_CAT'), false],
    ['403 INSUFFICIENT_PRIVILEGES', coded(403, 'INSUFFICIENT_PRIVILEGES'), false],
    ['403 SUPERUSER_CANNOT_DELETE_SELF', coded(403, 'SUPERUSER_CANNOT_DELETE_SELF'), false],
    ['404', apiError(404), false],
    ['409', apiError(409), false],
    ['422', apiError(422), false],
    ['a transport failure', new TypeError('Network Error'), false],
    ['a cancellation', new CancelError(), false],
    ['a page error', new Error('401'), false],
    ['an object that only looks like it', { name: 'ApiError', status: 401 }, false],
  ])('%s', (_name, error, ends) => {
    handleUnauthorized(error);
    expect(localStorage.getItem('access_token')).toBe(ends ? null : 'tok');
    expect(assign.mock.calls).toEqual(ends ? [['/login']] : []);
  });
});

describe('the query client', () => {
  // A query answered with the given statuses in turn (200 ends the list with data).
  function answering(statuses: number[]) {
    let call = 0;
    const fn = vi.fn(async () => {
      const status = statuses[Math.min(call, statuses.length - 1)];
      call += 1;
      if (status === 200) return 'data';
      throw apiError(status);
    });
    return fn;
  }

  // Observed as a component would (fetchQuery turns retries off): the library's defaults hold.
  function observe(client: QueryClient, queryFn: () => Promise<string>) {
    const observer = new QueryObserver(client, { queryKey: ['currentUser', 'tok'], queryFn });
    const stop = observer.subscribe(() => {});
    return { observer, stop };
  }

  it('a query refused three times and then answered never ends the session', async () => {
    vi.useFakeTimers();
    const client = createAppQueryClient();
    const fn = answering([401, 401, 401, 200]);
    const { observer, stop } = observe(client, fn);
    await vi.advanceTimersByTimeAsync(7000);
    expect(observer.getCurrentResult().data).toBe('data');
    stop();
    expect(fn).toHaveBeenCalledTimes(4);
    expect(assign).not.toHaveBeenCalled();
    expect(localStorage.getItem('access_token')).toBe('tok');
  });

  it('a query refused four times ends the session after the waits of 1, 2 and 4 s', async () => {
    vi.useFakeTimers();
    const client = createAppQueryClient();
    const fn = answering([401]);
    const { observer, stop } = observe(client, fn);
    // [time advanced, calls made by then]
    for (const [wait, calls] of [[0, 1], [999, 1], [1, 2], [2000, 3], [4000, 4]]) {
      await vi.advanceTimersByTimeAsync(wait);
      expect(fn).toHaveBeenCalledTimes(calls);
      if (calls < 4) expect(assign).not.toHaveBeenCalled();
    }
    expect(observer.getCurrentResult().error).toBeInstanceOf(ApiError);
    stop();
    expect(assign.mock.calls).toEqual([['/login']]);
    expect(localStorage.getItem('access_token')).toBeNull();
  });

  it('a query with retry off ends the session at its first refusal', async () => {
    const client = createAppQueryClient();
    await client.fetchQuery({ queryKey: ['k'], queryFn: answering([403]), retry: false }).catch(() => {});
    expect(assign).toHaveBeenCalledTimes(1);
  });

  it('a refused mutation ends the session at once, before the mutation\'s own error callback', async () => {
    const client = createAppQueryClient();
    const order: string[] = [];
    assign.mockImplementation(() => void order.push('session ended'));
    const mutation = client.getMutationCache().build(client, {
      mutationFn: async () => {
        throw apiError(403);
      },
      onError: () => void order.push('own onError'),
    });
    await mutation.execute(undefined).catch(() => {});
    expect(order).toEqual(['session ended', 'own onError']);
    expect(localStorage.getItem('access_token')).toBeNull();
  });
});
