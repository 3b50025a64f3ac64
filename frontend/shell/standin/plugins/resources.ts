// plugin:resources: a page closes what it holds.

import type { Handlers, StandinHost } from '../model';
import { fail, int } from '../args';

export function resourcesPlugin(_host: StandinHost, h: Handlers): void {
  h['plugin:resources|close'] = (page, a) => {
    const rid = int(a, 'rid');
    if (!page.resources.delete(rid)) fail(`resource id ${rid} is invalid`);
  };
}
