/*
 * Builds the JavaScript that carries calls between a page and the shell through events on the
 * document both script worlds share. A call leaves the page's global as an invoke event, the relay
 * posts it to the message handler, and the outcome returns as a reply event that settles the
 * page's promise. Channel messages travel one way, from the shell through the relay to a
 * registered callback. The scripts must agree on the event names and JSON fields.
 */
#include "shell/gtk/bridge_scripts.h"

#include <nlohmann/json.hpp>

namespace purrbox::shell {

// The id stays on the page side: call 7 is posted as cmd and args alone, and a reply of 5 becomes
// {"id":7,"ok":true,"value":5}. That value is spliced in as raw text, so the shell must answer
// with valid JSON. The __purrboxRelay check stops a second run from adding a second listener,
// which would post each call twice.
const char* relay_script() {
  return R"JS((() => {
  const mh = window.webkit && window.webkit.messageHandlers;
  const handler = mh && mh.purrbox;
  if (!handler || window.__purrboxRelay) return;
  const send = (name, detail) => document.dispatchEvent(new CustomEvent(name, { detail }));
  document.addEventListener('purrbox-shell:invoke', (e) => {
    let id, text;
    try {
      const d = JSON.parse(String(e.detail));
      id = d.id;
      text = JSON.stringify({ cmd: d.cmd, args: d.args });
    } catch (err) {
      return;
    }
    if (typeof id !== 'number') return;
    handler.postMessage(text).then(
      (value) => send('purrbox-shell:reply', '{"id":' + id + ',"ok":true,"value":' + value + '}'),
      (err) => {
        // The shell sends its error texts as JSON strings; anything else is WebKit's own.
        let error = String((err && err.message) || err);
        try {
          const text = JSON.parse(error);
          if (typeof text === 'string') error = text;
        } catch (e) {}
        send('purrbox-shell:reply', JSON.stringify({ id, ok: false, error }));
      });
  });
  Object.defineProperty(window, '__purrboxRelay', {
    value: Object.freeze({ channel(detail) { send('purrbox-shell:channel', detail); } }),
  });
})();)JS";
}

// dump() makes the label a quoted, escaped literal, so quotes in it cannot end the string. A
// pending entry is removed before it settles, so a repeated reply finds nothing, and a once
// callback is removed before it runs.
std::string page_global_script(const std::string& label) {
  return "(() => {\nconst LABEL = " + nlohmann::json(label).dump() + ";\n" + R"JS(
  if (window.__PURRBOX_SHELL__) return;
  const pending = new Map();
  const callbacks = new Map();
  let nextId = 1;
  let nextCallback = 1;
  const parse = (e) => { try { return JSON.parse(String(e.detail)); } catch (err) { return null; } };
  document.addEventListener('purrbox-shell:reply', (e) => {
    const d = parse(e);
    if (!d) return;
    const p = pending.get(d.id);
    if (!p) return;
    pending.delete(d.id);
    if (d.ok) p.resolve(d.value === undefined ? null : d.value);
    else p.reject(new Error(String(d.error)));
  });
  document.addEventListener('purrbox-shell:channel', (e) => {
    const d = parse(e);
    if (!d) return;
    const c = callbacks.get(d.cb);
    if (!c) return;
    if (c.once) callbacks.delete(d.cb);
    try { c.fn(d.payload); } catch (err) { console.error(err); }
  });
  const shell = Object.freeze({
    label: LABEL,
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        let detail;
        try {
          detail = JSON.stringify({ id, cmd, args: args === undefined ? {} : args });
        } catch (err) {
          reject(err);
          return;
        }
        pending.set(id, { resolve, reject });
        document.dispatchEvent(new CustomEvent('purrbox-shell:invoke', { detail }));
      });
    },
    transformCallback(fn, once) {
      const id = nextCallback++;
      callbacks.set(id, { fn, once: !!once });
      return id;
    },
    unregisterCallback(id) { callbacks.delete(id); },
  });
  Object.defineProperty(window, '__PURRBOX_SHELL__', { value: shell, enumerable: false });
})();)JS";
}

// The JSON text is quoted again and arrives as a string, which the page parses itself. Without an
// installed relay the && makes this a no-op and the message is dropped.
std::string channel_delivery_script(const std::string& detail) {
  return "window.__purrboxRelay && window.__purrboxRelay.channel(" + nlohmann::json(detail).dump() + ");";
}

}  // namespace purrbox::shell
