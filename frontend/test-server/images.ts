// Pictures of the fake back end, drawn once by tools/draw-demo-cats.sh in the style of the
// built-in walk, one set per look (still, walk, cute still, cute, sleep), kept in pictures/.
// An avatar is the still picture of the look its user's id chooses.
import { readFileSync } from 'node:fs';
import { crc32, deflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

/** The looks drawn by tools/draw-demo-cats.sh. */
export const catLooks = ['ginger', 'black', 'grey', 'snow', 'tuxedo', 'calico', 'siamese', 'tabby'] as const;
export type CatLook = (typeof catLooks)[number];
export type CatPictureFile = 'image.png' | 'walk.gif' | 'cute-image.png' | 'cute.gif' | 'sleep.gif';

// Read when first asked for: a page-test module may load this one where its URL is no file.
const picturesDir = () => fileURLToPath(new URL('./pictures/', import.meta.url));
const pictureFiles = new Map<string, Buffer>();

/** A cat's picture: its own look, else one chosen by its id. */
export function catPicture(id: string, file: CatPictureFile, look?: string): Buffer {
  const name = look && (catLooks as readonly string[]).includes(look) ? look : catLooks[hash(id) % catLooks.length];
  const key = `${name}-${file}`;
  let bytes = pictureFiles.get(key);
  if (!bytes) {
    bytes = readFileSync(`${picturesDir()}${key}`);
    pictureFiles.set(key, bytes);
  }
  return bytes;
}

function hash(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return h >>> 0;
}

export function avatarPng(userId: string): Buffer {
  return catPicture(`avatar:${userId}`, 'image.png');
}

function pngChunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/**
 * A PNG of the given size in one colour: small however large it is, so that a test can serve a
 * picture whose decoded pixels far outweigh its bytes (20000 × 20000 is 1.6 GB decoded, 50 kB here).
 */
export function oversizedPng(width: number, height: number): Buffer {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1 || width > 65535 || height > 65535) {
    throw new Error(`a picture of ${width} × ${height} pixels cannot be made`);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 1; // one-bit grey
  // Each row: filter byte 0 and ceil(width / 8) zero bytes.
  const rows = Buffer.alloc((1 + Math.ceil(width / 8)) * height);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(rows, { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

/**
 * A PNG of thin slanted lines: 1-pixel strokes every `gap` pixels, drawn opaque orange on a clear
 * ground, each row shifted by one pixel, with a clear margin of a fifth of the picture all round.
 * Small to fetch, and in each row as many runs as a `gap`-th of its pixels.
 */
export function slantedLinesPng(width: number, height: number, gap = 4): Buffer {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1 || width > 4096 || height > 4096) {
    throw new Error(`a picture of ${width} × ${height} pixels cannot be made`);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6; // 8-bit RGBA
  const stride = 1 + width * 4;
  const rows = Buffer.alloc(stride * height);
  const mx = Math.floor(width / 5);
  const my = Math.floor(height / 5);
  for (let y = my; y < height - my; y += 1) {
    for (let x = mx; x < width - mx; x += 1) {
      if ((x + y) % gap !== 0) continue;
      rows.set([0xf0, 0x90, 0x30, 0xff], y * stride + 1 + x * 4);
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(rows, { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}
