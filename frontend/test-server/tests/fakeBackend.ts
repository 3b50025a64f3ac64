// The fake back end of one test file: started on a port of its own before the file's tests, the
// API client pointed at it with `token`, reset to the seed before each test (logged out), closed
// after. Each test file gets its own copy of this module, so `backend` and `token` are its own.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { ApiConfig } from '@/core/api';
import { startFakeBackend, type FakeBackend } from '../server';

export let backend: FakeBackend;
/** The token the client sends; empty: none. */
export let token = '';

export function setToken(next: string): void {
  token = next;
}

export function useFakeBackend(): void {
  beforeAll(async () => {
    backend = await startFakeBackend({ seed: 'test' });
    ApiConfig.BASE = backend.origin;
    ApiConfig.TOKEN = () => token;
  });
  afterAll(async () => {
    ApiConfig.BASE = '';
    ApiConfig.TOKEN = undefined;
    await backend.close();
  });
  beforeEach(() => {
    backend.reset('test');
    token = '';
  });
}
