// Pictures of the fake back end, drawn once by tools/draw-demo-cats.sh in the style of the
// built-in walk, one set per look (still, walk, cute still, cute, sleep), kept in pictures/.
// An avatar is the still picture of the look its user's id chooses.
import { readFileSync } from 'node:fs';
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
