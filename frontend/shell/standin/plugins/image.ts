// plugin:image: images as page resources; imageOf and imageArg serve the app, menu and tray plugins.

import type { Handlers, Args, PageState, ImageObj, StandinHost } from '../model';
import { fail, str, int, bytes } from '../args';
import type { ImageFixture } from '../fixtures';

export function imageOf(f: ImageFixture): ImageObj {
  return { type: 'image', width: f.width, height: f.height, rgba: f.rgba ?? new Array(f.width * f.height * 4).fill(0) };
}

/** Reads the size from a PNG header; pixels are not decoded. */
function decode(data: number[]): ImageObj {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (data.length < 24 || png.some((b, i) => data[i] !== b)) fail('unsupported image format');
  const be = (o: number) => ((data[o] << 24) | (data[o + 1] << 16) | (data[o + 2] << 8) | data[o + 3]) >>> 0;
  const width = be(16);
  const height = be(20);
  if (width === 0 || height === 0 || width * height > 1 << 24) fail('unsupported image format');
  return imageOf({ width, height });
}

export function imageArg(host: StandinHost, page: PageState, args: Args, key: string): ImageObj | null {
  if (args[key] === undefined || args[key] === null) return null;
  return host.resource<ImageObj>(page, args, 'image', key);
}

export function imagePlugin(host: StandinHost, h: Handlers): void {
  h['plugin:image|new'] = (page, a) => {
    const rgba = bytes(a, 'rgba');
    const width = int(a, 'width');
    const height = int(a, 'height');
    if (width <= 0 || height <= 0 || rgba.length !== width * height * 4) fail('invalid args: rgba does not hold width × height pixels');
    return host.addResource(page, { type: 'image', width, height, rgba } satisfies ImageObj);
  };
  h['plugin:image|from_bytes'] = (page, a) => host.addResource(page, decode(bytes(a, 'bytes')));
  h['plugin:image|from_path'] = (page, a) => {
    const path = str(a, 'path');
    const file = host.fixtures.imageFiles[path] ?? fail(`failed to read image ${path}`);
    return host.addResource(page, imageOf(file));
  };
  h['plugin:image|rgba'] = (page, a) => host.resource<ImageObj>(page, a, 'image').rgba;
  h['plugin:image|size'] = (page, a) => {
    const i = host.resource<ImageObj>(page, a, 'image');
    return { width: i.width, height: i.height };
  };
}
