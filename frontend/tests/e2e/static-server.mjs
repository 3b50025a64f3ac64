// Serves a built app on 127.0.0.1 the way the desktop shell does: the exact file, then the path
// with ".html", then "<path>/index.html", then the document itself (single-page fallback).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.woff2': 'font/woff2',
  '.ico': 'image/vnd.microsoft.icon',
  '.txt': 'text/plain',
};

/** A page with no app on it: tests load it to seed page-local storage before the app starts. */
export const BLANK_PATH = '/__e2e__/blank';

async function isFile(file) {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

/**
 * `rewrite` ({ from, to }) replaces a text in every served script and document: one build serves
 * several workers, each pointed at its own back end.
 */
export async function startStaticServer(root, rewrite) {
  const base = path.resolve(root);
  const server = createServer(async (req, res) => {
    try {
      let urlPath = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
      if (urlPath === BLANK_PATH) {
        res.writeHead(200, { 'content-type': 'text/html' });
        res.end('<!doctype html><title>blank</title>');
        return;
      }
      if (urlPath.length > 1 && urlPath.endsWith('/')) urlPath = urlPath.slice(0, -1);
      const rel = urlPath === '/' || urlPath === '' ? 'index.html' : urlPath.slice(1);
      const candidates = [rel, `${rel}.html`, `${rel}/index.html`, 'index.html'];
      for (const candidate of candidates) {
        const file = path.resolve(base, candidate);
        if (!file.startsWith(base + path.sep)) continue; // never outside the build
        if (await isFile(file)) {
          let body = await readFile(file);
          if (rewrite && /\.(js|html)$/.test(file)) body = Buffer.from(body.toString('utf8').replaceAll(rewrite.from, rewrite.to));
          res.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
          res.end(body);
          return;
        }
      }
      res.writeHead(500, { 'content-type': 'text/plain' });
      res.end(`asset not found: ${rel}`);
    } catch (error) {
      res.writeHead(500, { 'content-type': 'text/plain' });
      res.end(String(error));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
