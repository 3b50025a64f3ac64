// A cat's pictures in the order the cards and the gallery show them.

import type { Cat } from '@/core/api';
import { translate, type TextKey } from '@/core/i18n';

export interface GalleryPicture {
  src: string;
  label: string;
}

const fields: readonly { field: keyof Cat; label: TextKey }[] = [
  { field: 'image_url', label: 'catGalleryWalk' },
  { field: 'gif_url', label: 'catGalleryWalkGif' },
  { field: 'image_cute_url', label: 'catGalleryCute' },
  { field: 'gif_cute_url', label: 'catGalleryCuteGif' },
];

export function galleryPictures(cat: Cat | null | undefined, lang: string): GalleryPicture[] {
  if (!cat) return [];
  const pictures: GalleryPicture[] = [];
  for (const { field, label } of fields) {
    const src = cat[field];
    if (typeof src === 'string' && src.trim() !== '') pictures.push({ src, label: translate(lang, label) });
  }
  return pictures;
}

/** The index shown: clamped to the pictures there are (0 when there are none). */
export function clampIndex(index: number, count: number): number {
  if (count <= 0 || !Number.isFinite(index)) return 0;
  return Math.min(Math.max(Math.trunc(index), 0), count - 1);
}

/** One step left or right, wrapping round at the ends. */
export function stepIndex(index: number, count: number, step: 1 | -1): number {
  if (count <= 0) return 0;
  return (clampIndex(index, count) + step + count) % count;
}
