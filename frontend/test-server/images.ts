// Pictures of the fake back end. Cats: drawn once by tools/draw-demo-cats.sh in the style of the
// built-in walk, one set per look (still, walk, cute still, cute, sleep), kept in pictures/.
// Avatars: a tiny face drawn in code in a colour taken from a seed text.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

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

const SIZE = 48;

type Rgb = readonly [number, number, number];

const PALETTES: readonly Rgb[] = [
  [240, 160, 70], // orange
  [250, 250, 245], // white
  [70, 70, 80], // black
  [160, 160, 170], // gray
  [230, 200, 150], // cream
  [200, 120, 80], // tabby
];

function hash(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return h >>> 0;
}

/** Palette index per pixel: 0 transparent, 1 fur, 2 eyes and nose, 3 pink. */
function drawCat(frame: number, pose: 'walk' | 'cute' | 'sleep' | 'still'): Uint8Array {
  const pixels = new Uint8Array(SIZE * SIZE);
  const cx = SIZE / 2;
  const bob = pose === 'walk' ? (frame % 2 === 0 ? 0 : 2) : 0;
  const cy = SIZE / 2 + 4 + bob;
  const r = 15;
  for (let y = 0; y < SIZE; y += 1) {
    for (let x = 0; x < SIZE; x += 1) {
      const dx = x - cx;
      const dy = y - cy;
      let value = 0;
      if (dx * dx + dy * dy <= r * r) value = 1;
      // ears: triangles above the head
      for (const side of [-1, 1]) {
        const ex = cx + side * 9;
        const top = cy - r - 7;
        if (y >= top && y <= cy - r + 5) {
          const half = ((y - top) / 12) * 6;
          if (Math.abs(x - ex) <= half) value = 1;
        }
      }
      pixels[y * SIZE + x] = value;
    }
  }
  const closed = pose === 'sleep' || (pose === 'cute' && frame % 2 === 1);
  for (const side of [-1, 1]) {
    const ex = Math.round(cx + side * 6);
    const ey = Math.round(cy - 3);
    for (let y = ey - 2; y <= ey + 2; y += 1) {
      for (let x = ex - 2; x <= ex + 2; x += 1) {
        if (closed ? y === ey : (x - ex) ** 2 + (y - ey) ** 2 <= 4) pixels[y * SIZE + x] = 2;
      }
    }
    if (pose === 'cute') {
      const bx = Math.round(cx + side * 10);
      for (let x = bx - 2; x <= bx + 2; x += 1) pixels[Math.round(cy + 3) * SIZE + x] = 3;
    }
  }
  const ny = Math.round(cy + 2);
  pixels[ny * SIZE + Math.round(cx)] = 3;
  pixels[ny * SIZE + Math.round(cx) - 1] = 3;
  return pixels;
}

function paletteFor(seed: string): Rgb[] {
  const fur = PALETTES[hash(seed) % PALETTES.length];
  return [[0, 0, 0], fur, [40, 30, 30], [240, 140, 160]];
}

// PNG

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

export function catPng(seed: string, pose: 'still' | 'cute' = 'still'): Buffer {
  const pixels = drawCat(0, pose);
  const palette = paletteFor(seed);
  const raw = Buffer.alloc(SIZE * (SIZE * 4 + 1));
  for (let y = 0; y < SIZE; y += 1) {
    const row = y * (SIZE * 4 + 1);
    raw[row] = 0;
    for (let x = 0; x < SIZE; x += 1) {
      const index = pixels[y * SIZE + x];
      const [red, green, blue] = palette[index];
      const at = row + 1 + x * 4;
      raw[at] = red;
      raw[at + 1] = green;
      raw[at + 2] = blue;
      raw[at + 3] = index === 0 ? 0 : 255;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', new Uint8Array(0)),
  ]);
}

export function avatarPng(seed: string): Buffer {
  return catPng(`avatar:${seed}`, 'still');
}
