// plugin:event: listeners of every page and the events sent to them.

import type { Handlers, Args, Json, Target, StandinHost } from '../model';
import { fail, str, int } from '../args';

const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/;
const EVENT_NAME_RULE = 'Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.';

function targetOf(args: Args, key: string): Target {
  const t = args[key];
  if (t === null || typeof t !== 'object' || Array.isArray(t) || typeof t.kind !== 'string') fail('invalid event target');
  if (t.kind === 'Any' || t.kind === 'App') return { kind: 'Any' };
  if (t.kind === 'AnyLabel' || t.kind === 'Window' || t.kind === 'Webview' || t.kind === 'WebviewWindow') {
    return typeof t.label === 'string' ? { kind: 'Label', label: t.label } : fail('invalid event target: missing label');
  }
  return fail(`invalid event target kind \`${t.kind}\``);
}

function eventName(args: Args, command: string): string {
  const name = str(args, 'event');
  return EVENT_NAME.test(name) ? name : fail(`invalid args \`event\` for command \`${command}\`: ${EVENT_NAME_RULE}`);
}

export function dispatchEvent(host: StandinHost, event: string, payload: Json, to: Target | null): void {
  for (const [id, l] of [...host.listeners]) {
    if (l.event !== event) continue;
    // Sent to one window: the listeners living there that take everything, and those that
    // asked for sends to exactly that window.
    if (to && to.kind === 'Label') {
      const reached = l.target.kind === 'Any' ? l.page.label === to.label : l.target.label === to.label;
      if (!reached) continue;
    }
    host.send(l.page, l.handler, { event, id, payload });
  }
}

export function eventPlugin(host: StandinHost, h: Handlers): void {
  let eventSerial = 0;
  h['plugin:event|listen'] = (page, a) => {
    const event = eventName(a, 'listen');
    const target = a.target === undefined ? ({ kind: 'Any' } as Target) : targetOf(a, 'target');
    const handler = int(a, 'handler');
    const id = ++eventSerial;
    host.listeners.set(id, { page, event, target, handler });
    return id;
  };
  h['plugin:event|unlisten'] = (page, a) => {
    eventName(a, 'unlisten');
    const id = int(a, 'eventId');
    if (host.listeners.get(id)?.page === page) host.listeners.delete(id);
  };
  h['plugin:event|emit'] = (_p, a) => dispatchEvent(host, eventName(a, 'emit'), a.payload ?? null, null);
  h['plugin:event|emit_to'] = (_p, a) => {
    const target = targetOf(a, 'target');
    dispatchEvent(host, eventName(a, 'emit_to'), a.payload ?? null, target.kind === 'Any' ? null : target);
  };
}
