// Connects Playwright pages to one stand-in shell that runs in the test process, so that several
// pages ("main" and "preference") share its store, event bus, tray and log. The page gets a small
// global at document start that forwards to the test process through a binding.

import type { Json, PageConnection, StandinShell } from './shell';

/** The part of a Playwright Page this needs (kept structural so no Playwright types are imported). */
export interface PlaywrightPageLike {
  exposeBinding(name: string, cb: (source: unknown, ...args: any[]) => unknown): Promise<void>;
  addInitScript(script: { content: string }): Promise<void>;
  evaluate<R, A>(fn: (arg: A) => R, arg: A): Promise<R>;
}

/** Page-side code, run at document start in the top frame only. */
export function pageGlobalScript(label: string): string {
  return `(() => {
  if (window.top !== window) return;
  const label = ${JSON.stringify(label)};
  const doc = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const callbacks = new Map();
  let next = 1;
  Object.defineProperty(window, '__purrboxStandinDeliver', {
    value: (to, cb, payload) => { if (to !== doc) return; const f = callbacks.get(cb); if (f) f(payload); },
  });
  const global = Object.freeze({
    label,
    invoke(cmd, args) {
      return window.__purrboxStandinInvoke(doc, cmd, args === undefined ? {} : args).then((r) =>
        r && r.ok ? r.value : Promise.reject(new Error(r ? r.error : 'no answer')));
    },
    transformCallback(cb, once) {
      const id = next++;
      callbacks.set(id, once ? (p) => { callbacks.delete(id); cb(p); } : cb);
      return id;
    },
    unregisterCallback(id) { callbacks.delete(id); },
  });
  Object.defineProperty(window, '__PURRBOX_SHELL__', { value: global, configurable: false });
  window.__purrboxStandinInvoke(doc, null, null);
})();`;
}

/**
 * Makes `page` a window of `shell` with this label. Call before the page's first navigation.
 * Each new document of the page is a fresh page load for the shell.
 */
export async function attachStandinPage(
  page: PlaywrightPageLike,
  shell: StandinShell,
  label: string,
  options: { localOrigin?: boolean } = {},
): Promise<PageConnection> {
  let currentDoc: string | null = null;
  const connection = shell.connect(
    label,
    (cb: number, payload: Json) => {
      page
        .evaluate(([d, c, p]) => (window as any).__purrboxStandinDeliver?.(d, c, p), [currentDoc, cb, payload] as [string | null, number, Json])
        .catch(() => {});
    },
    options,
  );
  await page.exposeBinding('__purrboxStandinInvoke', async (_source: unknown, doc: string, cmd: unknown, args: unknown) => {
    // A new document: the page loaded again and its old listeners and resources are gone.
    if (currentDoc !== null && doc !== currentDoc) connection.reload();
    currentDoc = doc;
    if (cmd === null) return { ok: true, value: null };
    try {
      return { ok: true, value: await connection.invoke(cmd as string, args) };
    } catch (err) {
      return { ok: false, error: err instanceof Error ? err.message : String(err) };
    }
  });
  await page.addInitScript({ content: pageGlobalScript(label) });
  return connection;
}
