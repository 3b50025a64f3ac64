// Puts a stand-in of the desktop shell under pages of one browser context. The page gets the
// same global the real shell injects (window.__PURRBOX_SHELL__ with its label); its commands
// travel to a shell model in this Node process, shared by every page of the context, so two
// pages stand for the windows "main" and "preference" of one shell.
import { existsSync } from 'node:fs';
import path from 'node:path';

const INVOKE_BINDING = '__purrboxE2eInvoke';

function pageGlobal(label) {
  const callbacks = new Map();
  let nextId = 1;
  window.__purrboxE2eDeliver = (id, payload) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.cb(payload);
  };
  window.__PURRBOX_SHELL__ = {
    label,
    invoke(cmd, args) {
      return window.__purrboxE2eInvoke(cmd, args ?? {}).then((reply) => {
        if (reply.ok) return reply.value;
        throw new Error(reply.error);
      });
    },
    transformCallback(cb, once = false) {
      const id = nextId++;
      callbacks.set(id, { cb, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
}

/** The smallest shell model: answers the application queries, logs everything, null otherwise. */
export function createMinimalShell() {
  const log = [];
  return {
    log,
    async invoke(label, cmd, args) {
      log.push({ label, cmd, args });
      if (cmd === 'plugin:app|name') return 'PurrBox';
      if (cmd === 'plugin:app|version') return '0.6.0';
      return null;
    },
  };
}

/**
 * Answers the factory of shell models: the bridge work's stand-in when it offers a Node-side
 * model (frontend/shell/standin/node.ts exporting `createStandinShell`), else the minimal one.
 */
export async function loadShellFactory(frontendDir, importTs) {
  const entry = path.join(frontendDir, 'shell/standin/node.ts');
  if (existsSync(entry)) {
    const mod = await importTs(entry);
    if (typeof mod.createStandinShell === 'function') return { kind: 'standin', create: mod.createStandinShell };
  }
  return { kind: 'minimal', create: createMinimalShell };
}

/** Installs a shell model under a context; `attach(page, label)` makes a page one of its windows. */
export async function installShell(context, factory, options) {
  const model = await factory.create(options);
  const labels = new Map();
  const pages = new Map();
  await context.exposeBinding(INVOKE_BINDING, async ({ page }, cmd, args) => {
    const label = labels.get(page);
    if (label === undefined) return { ok: false, error: 'page is not a window of this shell' };
    try {
      return { ok: true, value: (await model.invoke(label, cmd, args)) ?? null };
    } catch (error) {
      return { ok: false, error: error instanceof Error ? error.message : String(error) };
    }
  });
  // Channel data (events, menu and tray actions) back to a page's callback.
  model.deliver = async (label, callbackId, payload) => {
    const page = pages.get(label);
    if (page && !page.isClosed()) await page.evaluate(([id, data]) => window.__purrboxE2eDeliver?.(id, data), [callbackId, payload]);
  };
  return {
    model,
    get log() {
      return model.log;
    },
    async attach(page, label) {
      labels.set(page, label);
      pages.set(label, page);
      await page.addInitScript(pageGlobal, label);
    },
  };
}
