import { createHash } from 'node:crypto';

// Build-time naming of CSS module classes. Kit classes carry the "animal-" prefix that the
// kit-wide rule keys on; the short hash keeps two modules with the same local name apart.
export function kitScopedName(local: string, filename: string): string {
  const file = filename.split('?')[0].replace(/\\/g, '/');
  const at = file.lastIndexOf('/frontend/');
  const key = at >= 0 ? file.slice(at) : file;
  const hash = createHash('sha256').update(`${key}:${local}`).digest('base64url').slice(0, 5);
  return /\/kit\//.test(file) ? `animal-${local}-${hash}` : `_${local}_${hash}`;
}
