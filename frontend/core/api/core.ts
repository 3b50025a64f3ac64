import axios, { type AxiosRequestConfig, type AxiosResponse } from 'axios';
import { serverOrigin } from './origin';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

/** One call, as a service method describes it. */
export interface RequestSpec {
  readonly method: HttpMethod;
  /** Operation path with `{name}` placeholders. */
  readonly url: string;
  readonly path?: Record<string, unknown>;
  readonly query?: Record<string, unknown>;
  readonly body?: unknown;
  readonly formData?: Record<string, unknown>;
  readonly mediaType?: string;
  /** Status → this operation's own error text; wins over `httpStatusTexts`. */
  readonly errors?: Record<number, string>;
}

type Resolver<T> = (options: RequestSpec) => Promise<T> | T;
type Headers = Record<string, string | number | boolean | null | undefined>;

type RequestInterceptor = (request: AxiosRequestConfig) => AxiosRequestConfig | Promise<AxiosRequestConfig>;
type ResponseInterceptor = (response: AxiosResponse) => AxiosResponse | Promise<AxiosResponse>;

export class Interceptors<T> {
  private readonly fns: T[] = [];

  get list(): readonly T[] {
    return this.fns;
  }

  use(fn: T): void {
    this.fns.push(fn);
  }

  /** Removes the first occurrence of `fn`. */
  eject(fn: T): void {
    const index = this.fns.indexOf(fn);
    if (index !== -1) this.fns.splice(index, 1);
  }
}

export interface ApiConfigRecord {
  BASE: string;
  VERSION: string;
  WITH_CREDENTIALS: boolean;
  CREDENTIALS: 'include' | 'omit' | 'same-origin';
  TOKEN?: string | Resolver<string>;
  USERNAME?: string | Resolver<string>;
  PASSWORD?: string | Resolver<string>;
  HEADERS?: Headers | Resolver<Headers>;
  ENCODE_PATH?: (path: string) => string;
  interceptors: {
    request: Interceptors<RequestInterceptor>;
    response: Interceptors<ResponseInterceptor>;
  };
}

/** Shared by every call of this page; the bootstrap sets `BASE` and `TOKEN`. */
export const ApiConfig: ApiConfigRecord = {
  BASE: '',
  VERSION: '0.1.0',
  WITH_CREDENTIALS: false,
  CREDENTIALS: 'include',
  TOKEN: undefined,
  USERNAME: undefined,
  PASSWORD: undefined,
  HEADERS: undefined,
  ENCODE_PATH: undefined,
  interceptors: {
    request: new Interceptors<RequestInterceptor>(),
    response: new Interceptors<ResponseInterceptor>(),
  },
};

/**
 * The back-end origin this build talks to (VITE_API_BASE, else the production server),
 * without a trailing slash. The bootstrap copies it into `ApiConfig.BASE`.
 */
export const API_SERVER_ORIGIN: string = serverOrigin(import.meta.env?.VITE_API_BASE);

export interface ApiReply {
  readonly url: string;
  readonly ok: boolean;
  readonly status: number;
  readonly statusText: string;
  readonly body: unknown;
}

export class ApiError extends Error {
  readonly url: string;
  readonly status: number;
  readonly statusText: string;
  readonly body: unknown;
  readonly request: RequestSpec;

  constructor(request: RequestSpec, reply: ApiReply, message: string) {
    super(message);
    this.name = 'ApiError';
    this.url = reply.url;
    this.status = reply.status;
    this.statusText = reply.statusText;
    this.body = reply.body;
    this.request = request;
  }
}

export class CancelError extends Error {
  constructor(message = 'Request aborted') {
    super(message);
    this.name = 'CancelError';
  }

  get isCancelled(): boolean {
    return true;
  }
}

export interface OnCancel {
  (handler: () => void): void;
  readonly isResolved: boolean;
  readonly isRejected: boolean;
  readonly isCancelled: boolean;
}

type Executor<T> = (
  resolve: (value: T | PromiseLike<T>) => void,
  reject: (reason?: unknown) => void,
  onCancel: OnCancel,
) => void;

export class CancellablePromise<T> implements Promise<T> {
  private isResolvedFlag = false;
  private isRejectedFlag = false;
  private isCancelledFlag = false;
  private cancelHandlers: Array<() => void> = [];
  private readonly inner: Promise<T>;
  private rejectInner!: (reason?: unknown) => void;

  constructor(executor: Executor<T>) {
    this.inner = new Promise<T>((resolveInner, rejectInner) => {
      this.rejectInner = rejectInner;
      const settled = () => this.isResolvedFlag || this.isRejectedFlag || this.isCancelledFlag;
      const resolve = (value: T | PromiseLike<T>) => {
        if (settled()) return;
        this.isResolvedFlag = true;
        resolveInner(value);
      };
      const reject = (reason?: unknown) => {
        if (settled()) return;
        this.isRejectedFlag = true;
        rejectInner(reason);
      };
      const onCancel = ((handler: () => void) => {
        if (settled()) return;
        this.cancelHandlers.push(handler);
      }) as OnCancel;
      Object.defineProperties(onCancel, {
        isResolved: { get: () => this.isResolvedFlag },
        isRejected: { get: () => this.isRejectedFlag },
        isCancelled: { get: () => this.isCancelledFlag },
      });
      executor(resolve, reject, onCancel);
    });
  }

  get [Symbol.toStringTag](): string {
    return 'Cancellable Promise';
  }

  then<R1 = T, R2 = never>(
    onFulfilled?: ((value: T) => R1 | PromiseLike<R1>) | null,
    onRejected?: ((reason: unknown) => R2 | PromiseLike<R2>) | null,
  ): Promise<R1 | R2> {
    return this.inner.then(onFulfilled, onRejected);
  }

  catch<R = never>(onRejected?: ((reason: unknown) => R | PromiseLike<R>) | null): Promise<T | R> {
    return this.inner.catch(onRejected);
  }

  finally(onFinally?: (() => void) | null): Promise<T> {
    return this.inner.finally(onFinally);
  }

  /**
   * Runs the cancel handlers and rejects with `CancelError`. A handler that throws is
   * reported and the others still run, so the promise never stays pending.
   */
  cancel(): void {
    if (this.isResolvedFlag || this.isRejectedFlag || this.isCancelledFlag) return;
    this.isCancelledFlag = true;
    const handlers = this.cancelHandlers;
    this.cancelHandlers = [];
    for (const handler of handlers) {
      try {
        handler();
      } catch (error) {
        console.warn('Cancellation threw an error', error);
      }
    }
    this.rejectInner(new CancelError('Request aborted'));
  }

  get isCancelled(): boolean {
    return this.isCancelledFlag;
  }
}

/** Status texts every call starts from; an operation's own `errors` win. */
export const httpStatusTexts: Readonly<Record<number, string>> = Object.freeze({
  400: 'Bad Request',
  401: 'Unauthorized',
  402: 'Payment Required',
  403: 'Forbidden',
  404: 'Not Found',
  405: 'Method Not Allowed',
  406: 'Not Acceptable',
  407: 'Proxy Authentication Required',
  408: 'Request Timeout',
  409: 'Conflict',
  410: 'Gone',
  411: 'Length Required',
  412: 'Precondition Failed',
  413: 'Payload Too Large',
  414: 'URI Too Long',
  415: 'Unsupported Media Type',
  416: 'Range Not Satisfiable',
  417: 'Expectation Failed',
  418: 'Im a teapot',
  421: 'Misdirected Request',
  422: 'Unprocessable Content',
  423: 'Locked',
  424: 'Failed Dependency',
  425: 'Too Early',
  426: 'Upgrade Required',
  428: 'Precondition Required',
  429: 'Too Many Requests',
  431: 'Request Header Fields Too Large',
  451: 'Unavailable For Legal Reasons',
  500: 'Internal Server Error',
  501: 'Not Implemented',
  502: 'Bad Gateway',
  503: 'Service Unavailable',
  504: 'Gateway Timeout',
  505: 'HTTP Version Not Supported',
  506: 'Variant Also Negotiates',
  507: 'Insufficient Storage',
  508: 'Loop Detected',
  510: 'Not Extended',
  511: 'Network Authentication Required',
});

const isDefined = <T>(value: T | null | undefined): value is T => value !== undefined && value !== null;

const isBlob = (value: unknown): value is Blob => typeof Blob !== 'undefined' && value instanceof Blob;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value) && !(value instanceof Date);

const isRawData = (value: unknown): boolean =>
  isBlob(value) || value instanceof ArrayBuffer || ArrayBuffer.isView(value);

const isFormData = (value: unknown): boolean => typeof FormData !== 'undefined' && value instanceof FormData;

/** Query string of `query`, "" when it yields no pair. */
export function buildQueryString(query: Record<string, unknown>): string {
  const pairs: string[] = [];
  const add = (name: string, value: unknown): void => {
    if (!isDefined(value)) return;
    if (value instanceof Date) {
      pairs.push(`${encodeURIComponent(name)}=${encodeURIComponent(value.toISOString())}`);
    } else if (Array.isArray(value)) {
      for (const element of value) add(name, element);
    } else if (isRecord(value)) {
      for (const [key, inner] of Object.entries(value)) add(`${name}[${key}]`, inner);
    } else {
      pairs.push(`${encodeURIComponent(name)}=${encodeURIComponent(String(value))}`);
    }
  };
  for (const [name, value] of Object.entries(query)) add(name, value);
  return pairs.length > 0 ? `?${pairs.join('&')}` : '';
}

/**
 * Full request URL: version, path values, origin, query. A path value is encoded as one
 * component, so a "/", "?" or "#" in it cannot reach another path or the query.
 */
export function buildUrl(config: ApiConfigRecord, options: RequestSpec): string {
  const path = options.path ?? {};
  const withVersion = options.url.replace('{api-version}', () => config.VERSION);
  const replaced = withVersion.replace(/\{(.*?)\}/g, (placeholder: string, name: string) =>
    Object.hasOwn(path, name) ? encodeURIComponent(String(path[name])) : placeholder,
  );
  const url = config.BASE + replaced;
  return options.query ? url + buildQueryString(options.query) : url;
}

export function buildFormData(options: RequestSpec): FormData | undefined {
  if (!options.formData) return undefined;
  const form = new FormData();
  const append = (name: string, value: unknown): void => {
    if (typeof value === 'string' || isBlob(value)) {
      form.append(name, value);
    } else {
      form.append(name, JSON.stringify(value));
    }
  };
  for (const [name, value] of Object.entries(options.formData)) {
    if (!isDefined(value)) continue;
    if (Array.isArray(value)) {
      for (const element of value) append(name, element);
    } else {
      append(name, value);
    }
  }
  return form;
}

export function requestBody(options: RequestSpec): unknown {
  return options.body ? options.body : undefined;
}

async function resolve<T>(options: RequestSpec, value: T | Resolver<T> | undefined): Promise<T | undefined> {
  return typeof value === 'function' ? (value as Resolver<T>)(options) : value;
}

export async function buildHeaders(
  config: ApiConfigRecord,
  options: RequestSpec,
  form: FormData | undefined,
): Promise<Record<string, string>> {
  const [token, extra] = await Promise.all([resolve(options, config.TOKEN), resolve(options, config.HEADERS)]);
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries({ Accept: 'application/json', ...(extra ?? {}) })) {
    if (isDefined(value)) headers[name] = String(value);
  }
  if (typeof token === 'string' && token !== '') {
    headers['Authorization'] = `Bearer ${token}`;
  }
  const body = requestBody(options);
  if (body !== undefined) {
    if (options.mediaType) {
      headers['Content-Type'] = options.mediaType;
    } else if (isRawData(body)) {
      headers['Content-Type'] = (isBlob(body) && body.type) || 'application/octet-stream';
    } else if (typeof body === 'string') {
      headers['Content-Type'] = 'text/plain';
    } else if (!isFormData(body)) {
      headers['Content-Type'] = 'application/json';
    }
  } else if (form && options.mediaType) {
    headers['Content-Type'] = options.mediaType;
  }
  return headers;
}

function genericErrorMessage(reply: ApiReply): string {
  let body: string | undefined;
  try {
    body = JSON.stringify(reply.body, null, 2);
  } catch {
    body = undefined;
  }
  const status = isDefined(reply.status) ? reply.status : 'unknown';
  const statusText = isDefined(reply.statusText) ? reply.statusText : 'unknown';
  return `Generic Error: status: ${status}; status text: ${statusText}; body: ${body ?? 'undefined'}`;
}

function statusError(options: RequestSpec, reply: ApiReply): ApiError | undefined {
  const own = options.errors ?? {};
  const text = Object.hasOwn(own, reply.status)
    ? own[reply.status]
    : Object.hasOwn(httpStatusTexts, reply.status)
      ? httpStatusTexts[reply.status]
      : undefined;
  if (text !== undefined) return new ApiError(options, reply, text);
  if (!reply.ok) return new ApiError(options, reply, genericErrorMessage(reply));
  return undefined;
}

async function send(
  config: ApiConfigRecord,
  request: AxiosRequestConfig,
): Promise<AxiosResponse> {
  let current = request;
  for (const fn of config.interceptors.request.list) current = await fn(current);
  try {
    return await axios.request(current);
  } catch (error) {
    // Any HTTP status is an answer; only a failure without one is an error here.
    if (axios.isAxiosError(error) && error.response) return error.response;
    throw error;
  }
}

/** Sends one call and answers its decoded body. */
export function apiRequest<T>(config: ApiConfigRecord, options: RequestSpec): CancellablePromise<T> {
  return new CancellablePromise<T>((resolvePromise, rejectPromise, onCancel) => {
    const run = async (): Promise<void> => {
      const url = buildUrl(config, options);
      const form = buildFormData(options);
      const body = requestBody(options);
      const headers = await buildHeaders(config, options, form);
      if (onCancel.isCancelled) return;

      const controller = new AbortController();
      onCancel(() => controller.abort());
      let response = await send(config, {
        method: options.method,
        url,
        headers,
        data: body ?? form,
        withCredentials: config.WITH_CREDENTIALS,
        signal: controller.signal,
      });
      for (const fn of config.interceptors.response.list) response = await fn(response);

      const reply: ApiReply = {
        url,
        ok: response.status >= 200 && response.status <= 299,
        status: response.status,
        statusText: response.statusText,
        body: response.status === 204 ? undefined : response.data,
      };
      const error = statusError(options, reply);
      if (error) {
        rejectPromise(error);
      } else {
        resolvePromise(reply.body as T);
      }
    };
    run().catch(rejectPromise);
  });
}
