// The reference photo is checked by its first bytes before anything is sent: a name or declared
// type says nothing (it may be empty or wrong), and the server takes JPEG, PNG or WebP only.

export const MAX_PHOTO_BYTES = 8 * 1024 * 1024;

export type PhotoVerdict = 'ok' | 'invalid' | 'tooLarge';

const startsWith = (bytes: Uint8Array, signature: readonly number[], at = 0) =>
  bytes.length >= at + signature.length && signature.every((b, i) => bytes[at + i] === b);

const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));

/** Tells from the first bytes of a file whether it is a picture the server accepts. */
export function photoKind(head: Uint8Array): 'jpeg' | 'png' | 'webp' | null {
  if (startsWith(head, [0xff, 0xd8, 0xff])) return 'jpeg';
  if (startsWith(head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'png';
  if (startsWith(head, ascii('RIFF')) && startsWith(head, ascii('WEBP'), 8)) return 'webp';
  return null;
}

async function readHead(file: Blob, length: number): Promise<Uint8Array> {
  const part = file.slice(0, length);
  // jsdom's Blob lacks arrayBuffer(); FileReader is everywhere.
  if (typeof part.arrayBuffer === 'function') return new Uint8Array(await part.arrayBuffer());
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(part);
  });
}

export async function checkPhoto(file: Blob): Promise<PhotoVerdict> {
  if (file.size === 0) return 'invalid';
  if (file.size > MAX_PHOTO_BYTES) return 'tooLarge';
  try {
    return photoKind(await readHead(file, 12)) ? 'ok' : 'invalid';
  } catch {
    return 'invalid';
  }
}
