// Just enough multipart/form-data and url-encoded parsing for log-in and photo upload.

export interface UploadedFile {
  filename: string;
  type: string;
  data: Buffer;
}

export type FormValue = string | UploadedFile;
export type FormFields = Map<string, FormValue[]>;

export class BadForm extends Error {}

function boundaryOf(contentType: string): string {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType);
  const boundary = match?.[1] ?? match?.[2];
  if (!boundary) throw new BadForm('表单缺少分隔符');
  return boundary.trim();
}

function headerParam(header: string, name: string): string | undefined {
  const match = new RegExp(`(?:^|;)\\s*${name}="((?:[^"\\\\]|\\\\.)*)"`, 'i').exec(header)
    ?? new RegExp(`(?:^|;)\\s*${name}=([^;]+)`, 'i').exec(header);
  return match ? match[1].replace(/\\(.)/g, '$1').trim() : undefined;
}

export function parseMultipart(body: Buffer, contentType: string): FormFields {
  const fields: FormFields = new Map();
  const delimiter = Buffer.from(`--${boundaryOf(contentType)}`);
  let at = body.indexOf(delimiter);
  if (at === -1) throw new BadForm('表单没有任何字段');
  for (;;) {
    at += delimiter.length;
    if (body.subarray(at, at + 2).toString() === '--') break;
    if (body.subarray(at, at + 2).toString() !== '\r\n') throw new BadForm('表单分隔符格式错误');
    at += 2;
    const headEnd = body.indexOf('\r\n\r\n', at);
    if (headEnd === -1) throw new BadForm('表单字段格式错误');
    const headers = new Map<string, string>();
    for (const line of body.subarray(at, headEnd).toString('utf8').split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
    }
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), headEnd + 4);
    if (next === -1) throw new BadForm('表单字段不完整');
    const content = body.subarray(headEnd + 4, next);
    const disposition = headers.get('content-disposition') ?? '';
    const name = headerParam(disposition, 'name');
    if (name !== undefined) {
      const filename = headerParam(disposition, 'filename');
      const value: FormValue =
        filename !== undefined
          ? { filename, type: headers.get('content-type') ?? 'application/octet-stream', data: Buffer.from(content) }
          : content.toString('utf8');
      const list = fields.get(name) ?? [];
      list.push(value);
      fields.set(name, list);
    }
    at = next + 2;
  }
  return fields;
}

export function parseUrlEncoded(body: Buffer): FormFields {
  const fields: FormFields = new Map();
  for (const [name, value] of new URLSearchParams(body.toString('utf8'))) {
    const list = fields.get(name) ?? [];
    list.push(value);
    fields.set(name, list);
  }
  return fields;
}

export function firstText(fields: FormFields, name: string): string | undefined {
  const value = fields.get(name)?.[0];
  return typeof value === 'string' ? value : undefined;
}

export function firstFile(fields: FormFields, name: string): UploadedFile | undefined {
  const value = fields.get(name)?.[0];
  return value !== undefined && typeof value !== 'string' ? value : undefined;
}
