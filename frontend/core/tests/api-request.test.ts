import axios, { AxiosError, AxiosHeaders, type AxiosRequestConfig, type AxiosResponse } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ApiConfig,
  ApiError,
  CancelError,
  CancellablePromise,
  Interceptors,
  apiRequest,
  httpStatusTexts,
  type ApiConfigRecord,
  type RequestSpec,
} from '@/core/api';

type Reply = { status: number; statusText?: string; data?: unknown };

let sent: AxiosRequestConfig[];
let reply: Reply | Error;

function config(overrides: Partial<ApiConfigRecord> = {}): ApiConfigRecord {
  return {
    ...ApiConfig,
    BASE: 'http://api.test',
    TOKEN: undefined,
    HEADERS: undefined,
    interceptors: { request: new Interceptors(), response: new Interceptors() },
    ...overrides,
  };
}

// Behaves like axios' default instance: non-2xx statuses reject with the answer attached.
function fakeTransport(request: AxiosRequestConfig): Promise<AxiosResponse> {
  sent.push(request);
  if (reply instanceof Error) return Promise.reject(reply);
  const response = {
    status: reply.status,
    statusText: reply.statusText ?? 'Status',
    data: reply.data,
    headers: {},
    config: { headers: new AxiosHeaders() },
  } as AxiosResponse;
  if (reply.status >= 200 && reply.status < 300) return Promise.resolve(response);
  return Promise.reject(new AxiosError('bad status', 'ERR_BAD_RESPONSE', undefined, null, response));
}

beforeEach(() => {
  sent = [];
  reply = { status: 200, data: { ok: true } };
  vi.spyOn(axios, 'request').mockImplementation(fakeTransport as typeof axios.request);
});

afterEach(() => {
  vi.restoreAllMocks();
});

const get = (spec: Partial<RequestSpec>): RequestSpec => ({ method: 'GET', url: '/api/v1/x', ...spec });

describe('request URL', () => {
  it.each([
    ['path value stays in its segment', get({ url: '/cats/{cat_id}/animate', path: { cat_id: '../a/b?c d#e' } }), 'http://api.test/cats/..%2Fa%2Fb%3Fc%20d%23e/animate'],
    ['non-ASCII path value', get({ url: '/p/{email}', path: { email: '猫+1@x.cn' } }), 'http://api.test/p/%E7%8C%AB%2B1%40x.cn'],
    ['placeholder without a value stays', get({ url: '/cats/{cat_id}/{other}', path: { cat_id: 7 } }), 'http://api.test/cats/7/{other}'],
    ['unreserved marks kept, others encoded', get({ url: '/cats/{cat_id}', path: { cat_id: "a-b_c.d!~*'()$&;," } }), "http://api.test/cats/a-b_c.d!~*'()%24%26%3B%2C"],
    ['inherited names are no path values', get({ url: '/cats/{constructor}', path: {} }), 'http://api.test/cats/{constructor}'],
    ['first "{api-version}" only', get({ url: '/v{api-version}/{api-version}' }), 'http://api.test/v0.1.0/{api-version}'],
    ['absent query value', get({ query: { skip: 0, limit: 8, name: undefined } }), 'http://api.test/api/v1/x?skip=0&limit=8'],
    ['query text encoded', get({ query: { skip: 0, limit: 8, name: 'tabby cat' } }), 'http://api.test/api/v1/x?skip=0&limit=8&name=tabby%20cat'],
    ['list repeats the name', get({ query: { ids: [1, 2] } }), 'http://api.test/api/v1/x?ids=1&ids=2'],
    ['record nests in brackets', get({ query: { f: { a: 1 } } }), 'http://api.test/api/v1/x?f%5Ba%5D=1'],
    ['deep nesting, nulls dropped', get({ query: { f: { a: { b: [1, null, 2] } }, g: null } }), 'http://api.test/api/v1/x?f%5Ba%5D%5Bb%5D=1&f%5Ba%5D%5Bb%5D=2'],
    ['date in UTC', get({ query: { at: new Date(Date.UTC(2024, 0, 2, 3, 4, 5)) } }), 'http://api.test/api/v1/x?at=2024-01-02T03%3A04%3A05.000Z'],
    ['reserved characters in query', get({ query: { 'a&b': 'c=d/e?' } }), 'http://api.test/api/v1/x?a%26b=c%3Dd%2Fe%3F'],
    ['empty query map: no "?"', get({ query: {} }), 'http://api.test/api/v1/x'],
    ['only nulls: no "?"', get({ query: { a: null, b: undefined } }), 'http://api.test/api/v1/x'],
  ])('%s', async (_name, spec, url) => {
    await apiRequest(config(), spec);
    expect(sent[0].url).toBe(url);
  });
});

describe('form body', () => {
  it('skips nulls, repeats lists, keeps texts and files, writes other values as JSON', async () => {
    const file = new Blob(['png-bytes'], { type: 'image/png' });
    await apiRequest(config(), {
      method: 'POST',
      url: '/upload',
      formData: { image: file, name: 'Mochi', gone: null, missing: undefined, n: 3, yes: true, rec: { a: 1 }, tags: ['x', 'y'] },
    });
    const form = sent[0].data as FormData;
    expect(form).toBeInstanceOf(FormData);
    expect([...form.keys()]).toEqual(['image', 'name', 'n', 'yes', 'rec', 'tags', 'tags']);
    expect(form.get('name')).toBe('Mochi');
    expect(form.get('n')).toBe('3');
    expect(form.get('yes')).toBe('true');
    expect(form.get('rec')).toBe('{"a":1}');
    expect(form.getAll('tags')).toEqual(['x', 'y']);
    const image = form.get('image') as Blob;
    expect(image.type).toBe('image/png');
    expect(await image.text()).toBe('png-bytes');
  });
});

describe('headers', () => {
  const blob = new Blob(['x'], { type: 'image/webp' });
  it.each<[string, Partial<RequestSpec>, string | undefined]>([
    ['record body: JSON', { body: { a: 1 } }, 'application/json'],
    ['declared media type wins', { body: { a: 1 }, mediaType: 'application/merge-patch+json' }, 'application/merge-patch+json'],
    ['text body', { body: 'hello' }, 'text/plain'],
    ['file body: its own type', { body: blob }, 'image/webp'],
    ['untyped raw data', { body: new Uint8Array([1, 2]) }, 'application/octet-stream'],
    ['form as body: left to the transport', { body: new FormData() }, undefined],
    ['form with declared type', { formData: { a: 'b' }, mediaType: 'application/x-www-form-urlencoded' }, 'application/x-www-form-urlencoded'],
    ['form without declared type', { formData: { a: 'b' } }, undefined],
    ['zero body counts as none', { body: 0 }, undefined],
    ['false body counts as none', { body: false }, undefined],
    ['empty text body counts as none', { body: '' }, undefined],
  ])('content type: %s', async (_name, spec, contentType) => {
    await apiRequest(config(), { method: 'POST', url: '/x', ...spec });
    const headers = sent[0].headers as Record<string, string>;
    expect(headers['Content-Type']).toBe(contentType);
    expect(headers.Accept).toBe('application/json');
  });

  it('sends no body for a body that counts as none', async () => {
    await apiRequest(config(), { method: 'POST', url: '/x', body: 0 });
    expect(sent[0].data).toBeUndefined();
  });

  it.each<[string, ApiConfigRecord['TOKEN'], string | undefined]>([
    ['no token', undefined, undefined],
    ['empty token', '', undefined],
    ['token text', 'abc', 'Bearer abc'],
    ['provider answering empty', () => '', undefined],
    ['async provider', async () => 'xyz', 'Bearer xyz'],
  ])('authorisation: %s', async (_name, token, expected) => {
    await apiRequest(config({ TOKEN: token }), get({}));
    expect((sent[0].headers as Record<string, string>).Authorization).toBe(expected);
  });

  it('asks the token and header providers once per call, with the call', async () => {
    let token = 'first';
    const tokenProvider = vi.fn(() => token);
    const headerProvider = vi.fn(() => ({ 'X-Trace': 7, 'X-Gone': null, Accept: 'text/html' }));
    const cfg = config({ TOKEN: tokenProvider, HEADERS: headerProvider });
    const spec = get({});
    await apiRequest(cfg, spec);
    token = 'second';
    await apiRequest(cfg, spec);
    expect(tokenProvider).toHaveBeenCalledTimes(2);
    expect(tokenProvider).toHaveBeenCalledWith(spec);
    expect(headerProvider).toHaveBeenCalledTimes(2);
    expect(sent.map((request) => (request.headers as Record<string, string>).Authorization)).toEqual(['Bearer first', 'Bearer second']);
    expect(sent[0].headers).toEqual({ Accept: 'text/html', 'X-Trace': '7', Authorization: 'Bearer first' });
  });

  it('passes the credentials flag and method', async () => {
    await apiRequest(config({ WITH_CREDENTIALS: false }), { method: 'DELETE', url: '/x' });
    expect(sent[0]).toMatchObject({ method: 'DELETE', withCredentials: false });
  });
});

describe('answers', () => {
  it.each<[string, Reply, unknown]>([
    ['204 gives nothing', { status: 204, data: '' }, undefined],
    ['200 empty body', { status: 200, data: '' }, ''],
    ['200 JSON', { status: 200, data: { data: [], count: 0 } }, { data: [], count: 0 }],
    ['200 text stays text', { status: 200, data: '<html>' }, '<html>'],
  ])('%s', async (_name, answer, body) => {
    reply = answer;
    await expect(apiRequest(config(), get({}))).resolves.toEqual(body);
  });

  it.each<[string, number, Record<number, string> | undefined, string]>([
    ["operation's own text wins", 402, { 402: 'Insufficient credits' }, 'Insufficient credits'],
    ['table text without an own entry', 402, { 422: 'Validation Error' }, 'Payment Required'],
    ['own text for 409', 409, { 409: 'Already in backpack' }, 'Already in backpack'],
    ['teapot', 418, undefined, 'Im a teapot'],
    ['table covers 511', 511, undefined, 'Network Authentication Required'],
  ])('error message: %s', async (_name, status, errors, message) => {
    reply = { status, statusText: 'X', data: { detail: { error: 'SOMETHING' } } };
    const spec = get({ errors });
    const error = await apiRequest(config(), spec).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({
      name: 'ApiError',
      message,
      status,
      statusText: 'X',
      url: 'http://api.test/api/v1/x',
      body: { detail: { error: 'SOMETHING' } },
      request: spec,
    });
  });

  it('writes the generic message for a status in no table', async () => {
    reply = { status: 599, statusText: 'Odd', data: { detail: 'x', n: [1] } };
    const error = (await apiRequest(config(), get({})).catch((e: unknown) => e)) as ApiError;
    expect(error.message).toBe(
      'Generic Error: status: 599; status text: Odd; body: ' + JSON.stringify({ detail: 'x', n: [1] }, null, 2),
    );
  });

  it('writes "undefined" for a missing body and a redirect is no success', async () => {
    reply = { status: 304, statusText: 'Not Modified', data: undefined };
    const error = (await apiRequest(config(), get({})).catch((e: unknown) => e)) as ApiError;
    expect(error.message).toBe('Generic Error: status: 304; status text: Not Modified; body: undefined');
  });

  it('rejects with the transport error when no answer came', async () => {
    reply = new AxiosError('Network Error', 'ERR_NETWORK');
    const error = await apiRequest(config(), get({})).catch((e: unknown) => e);
    expect(error).not.toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ message: 'Network Error' });
  });

  it('runs the interceptors over request and answer; eject removes one', async () => {
    const cfg = config();
    const addHeader = (request: AxiosRequestConfig) => ({ ...request, headers: { ...request.headers, 'X-Seen': '1' } });
    const unused = (request: AxiosRequestConfig) => ({ ...request, url: 'http://elsewhere/' });
    cfg.interceptors.request.use(addHeader);
    cfg.interceptors.request.use(unused);
    cfg.interceptors.request.eject(unused);
    cfg.interceptors.response.use((response) => ({ ...response, data: { rewritten: true } }));
    await expect(apiRequest(cfg, get({}))).resolves.toEqual({ rewritten: true });
    expect(sent[0].url).toBe('http://api.test/api/v1/x');
    expect((sent[0].headers as Record<string, string>)['X-Seen']).toBe('1');
  });

  it('has the 40 status texts', () => {
    expect(Object.keys(httpStatusTexts)).toHaveLength(40);
    expect(httpStatusTexts[422]).toBe('Unprocessable Content');
  });
});

describe('cancellation', () => {
  it('sends nothing when cancelled before sending', async () => {
    const promise = apiRequest(config({ TOKEN: async () => 't' }), get({}));
    promise.cancel();
    const error = await promise.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CancelError);
    expect(error).toMatchObject({ name: 'CancelError', message: 'Request aborted', isCancelled: true });
    expect(promise.isCancelled).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(sent).toHaveLength(0);
  });

  it('aborts the request once sent', async () => {
    let signal: AbortSignal | undefined;
    vi.mocked(axios.request).mockImplementation((request: AxiosRequestConfig) => {
      signal = request.signal as AbortSignal;
      return new Promise(() => {});
    });
    const promise = apiRequest(config(), get({}));
    await vi.waitFor(() => expect(signal).toBeDefined());
    promise.cancel();
    expect(signal?.aborted).toBe(true);
    await expect(promise).rejects.toBeInstanceOf(CancelError);
  });

  it('is a no-op once settled', async () => {
    const promise = apiRequest(config(), get({}));
    await promise;
    promise.cancel();
    expect(promise.isCancelled).toBe(false);
    await expect(promise).resolves.toEqual({ ok: true });
  });

  it('still rejects with CancelError and runs later handlers when a handler throws', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const later = vi.fn();
    const boom = new Error('boom');
    const promise = new CancellablePromise<number>((_resolve, _reject, onCancel) => {
      onCancel(() => {
        throw boom;
      });
      onCancel(later);
    });
    promise.cancel();
    await expect(promise).rejects.toBeInstanceOf(CancelError);
    expect(warn).toHaveBeenCalledWith('Cancellation threw an error', boom);
    expect(later).toHaveBeenCalledOnce();
  });

  it('ignores resolve and reject after cancel, and handlers registered late', async () => {
    let settle!: (value: number) => void;
    let onCancelRef!: (handler: () => void) => void;
    const promise = new CancellablePromise<number>((resolve, _reject, onCancel) => {
      settle = resolve;
      onCancelRef = onCancel;
    });
    promise.cancel();
    settle(1);
    const late = vi.fn();
    onCancelRef(late);
    await expect(promise).rejects.toBeInstanceOf(CancelError);
    expect(late).not.toHaveBeenCalled();
    expect(Object.prototype.toString.call(promise)).toBe('[object Cancellable Promise]');
  });
});
