// Puts a stand-in of the desktop shell under pages of one browser context: each attached page
// gets the global the real shell injects (window.__PURRBOX_SHELL__ with its label), and its
// commands go to one shell model in this Node process, shared by every page attached to it, so
// two pages stand for the windows "main" and "preference" of one shell (one store, one event
// bus, one tray, one command log).
//
// The model is the bridge work's stand-in (frontend/shell/standin: createStandinShell and
// attachStandinPage). Without it, a minimal model answers the application queries and null.
import { existsSync } from 'node:fs';
import path from 'node:path';

function minimalPageGlobal(label) {
  const callbacks = new Map();
  let nextId = 1;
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
      callbacks.set(id, once ? (p) => { callbacks.delete(id); cb(p); } : cb);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
}

const minimalFactory = {
  kind: 'minimal',
  createShell() {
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
  },
  async attach(page, shell, label) {
    await page.exposeBinding('__purrboxE2eInvoke', async (_source, cmd, args) => {
      try {
        return { ok: true, value: (await shell.invoke(label, cmd, args)) ?? null };
      } catch (error) {
        return { ok: false, error: error instanceof Error ? error.message : String(error) };
      }
    });
    await page.addInitScript(minimalPageGlobal, label);
  },
};

/** The stand-in of frontend/shell/standin when it is there, else the minimal model. */
export async function loadShellFactory(frontendDir, importTs) {
  const entry = path.join(frontendDir, 'shell/standin/node.ts');
  if (existsSync(entry)) {
    const mod = await importTs(entry);
    if (typeof mod.createStandinShell === 'function' && typeof mod.attachStandinPage === 'function') {
      return {
        kind: 'standin',
        createShell: (options) => mod.createStandinShell(options),
        attach: (page, shell, label) => mod.attachStandinPage(page, shell, label),
      };
    }
  }
  return minimalFactory;
}

/**
 * A shell for one browser context. `model` is the shell model (the stand-in: its `log`,
 * `fixtures`, `onPopup`, `exitCode` ...); `attach(page, label)` makes a page one of its windows
 * (before the page's first navigation).
 */
export async function installShell(factory, options) {
  const model = factory.createShell(options);
  return {
    model,
    kind: factory.kind,
    get log() {
      return model.log;
    },
    attach: (page, label) => factory.attach(page, model, label),
  };
}
