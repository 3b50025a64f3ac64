// A web address the desktop could not open: the page that asked shows it, to copy, in its
// language, and the other window shows nothing.

import { afterEach, describe, expect, it, vi } from 'vitest';
import { petStandin } from './standinPages';

const url = 'https://purrbox.test/download/0.7.0';

afterEach(() => {
  delete (window as unknown as { __PURRBOX_SHELL__?: unknown }).__PURRBOX_SHELL__;
});

async function pageOf(label: string) {
  const standin = petStandin();
  vi.resetModules();
  (window as unknown as { __PURRBOX_SHELL__?: unknown }).__PURRBOX_SHELL__ = standin.page(label);
  const [{ listenForUnopenedAddresses, unopenedAddressText }, { NoticeCenter }] = await Promise.all([
    import('../unopenedAddress'),
    import('@/core/toast'),
  ]);
  listenForUnopenedAddresses();
  await vi.waitFor(() => expect(standin.shell.listenerCount(label, 'purrbox-open-failed')).toBe(1));
  return { standin, NoticeCenter, unopenedAddressText };
}

describe('an address no browser opened', () => {
  it.each([
    ['zh-CN', `没有能打开此地址的浏览器，请复制后在浏览器中打开：${url}`],
    ['en', `No browser opened. Copy this address into your browser: ${url}`],
  ])('in %s the notice gives the whole address', async (language, text) => {
    const { unopenedAddressText } = await pageOf('preference');
    expect(unopenedAddressText(url, language)).toBe(text);
  });

  it('is an error notice in the window that asked, and in no other', async () => {
    const { standin, NoticeCenter } = await pageOf('preference');
    standin.shell.failWebAddress('main', url);
    await new Promise((r) => setTimeout(r, 20));
    expect(NoticeCenter.notices).toHaveLength(0);
    standin.shell.failWebAddress('preference', url);
    await vi.waitFor(() => expect(NoticeCenter.notices).toHaveLength(1));
    // It stays long enough to copy the address from it.
    expect(NoticeCenter.notices[0]).toMatchObject({ type: 'error', duration: 20 });
    expect(NoticeCenter.notices[0].message).toContain(url);
  });
});
