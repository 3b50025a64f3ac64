// Images held by the shell (tray and menu icons).

import { Resource, invoke } from './core';

export interface ImageSize {
  width: number;
  height: number;
}

function bytesOf(data: Uint8Array | ArrayBuffer | number[]): number[] {
  if (Array.isArray(data)) return data;
  return Array.from(data instanceof ArrayBuffer ? new Uint8Array(data) : data);
}

export class Image extends Resource {
  /** From RGBA pixels, 4 bytes per pixel. */
  static async new(rgba: Uint8Array | ArrayBuffer | number[], width: number, height: number): Promise<Image> {
    return new Image(await invoke<number>('plugin:image|new', { rgba: bytesOf(rgba), width, height }));
  }

  /** From the contents of an image file (PNG, ICO, JPEG). */
  static async fromBytes(bytes: Uint8Array | ArrayBuffer | number[]): Promise<Image> {
    return new Image(await invoke<number>('plugin:image|from_bytes', { bytes: bytesOf(bytes) }));
  }

  static async fromPath(path: string): Promise<Image> {
    return new Image(await invoke<number>('plugin:image|from_path', { path }));
  }

  async rgba(): Promise<Uint8Array> {
    return new Uint8Array(await invoke<number[]>('plugin:image|rgba', { rid: this.rid }));
  }

  size(): Promise<ImageSize> {
    return invoke<ImageSize>('plugin:image|size', { rid: this.rid });
  }
}

/** What icon arguments take: an image or its resource id. */
export function imageRid(icon: Image | number | null | undefined): number | null {
  if (icon === null || icon === undefined) return null;
  return typeof icon === 'number' ? icon : icon.rid;
}
