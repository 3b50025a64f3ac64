// A tiny stand-in back end for the page tests, used only while the full fake back end
// (frontend/test-server) is not there: log-in, the current user, refusable tokens, injected
// answers and a request log.
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';

const USERS = [
  { id: '10000000-0000-4000-8000-000000000001', email: 'alice@purrbox.test', password: 'alice-password', full_name: 'Alice', is_superuser: false },
  { id: '10000000-0000-4000-8000-000000000002', email: 'admin@purrbox.test', password: 'admin-password', full_name: 'Admin', is_superuser: true },
];

function formField(body, name) {
  const text = body.toString('utf8');
  const multipart = new RegExp(`name="${name}"\\r\\n\\r\\n([\\s\\S]*?)\\r\\n--`).exec(text);
  if (multipart) return multipart[1];
  return new URLSearchParams(text).get(name) ?? undefined;
}

export async function startStubBackend() {
  let tokens = new Map();
  let injected = [];
  const requests = [];

  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const url = new URL(req.url ?? '/', 'http://x');
      const cors = {
        'access-control-allow-origin': req.headers.origin ?? '*',
        'access-control-allow-headers': 'authorization, content-type, accept',
        'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
      };
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors);
        res.end();
        return;
      }
      requests.push({ method: req.method, path: url.pathname, authorization: req.headers.authorization ?? null });
      const send = (status, json) => {
        res.writeHead(status, { ...cors, 'content-type': 'application/json' });
        res.end(json === undefined ? '' : JSON.stringify(json));
      };
      const at = injected.findIndex((i) => i.method === req.method && i.path === url.pathname);
      if (at >= 0) {
        const [rule] = injected.splice(at, 1);
        send(rule.status, rule.body);
        return;
      }
      const bearer = /^Bearer (.+)$/.exec(req.headers.authorization ?? '')?.[1];
      const user = bearer ? tokens.get(bearer) : undefined;
      if (req.method === 'POST' && url.pathname === '/api/v1/login/access-token') {
        const email = formField(body, 'username');
        const password = formField(body, 'password');
        const found = USERS.find((u) => u.email === email && u.password === password);
        if (!found) return send(400, { detail: { error: 'INCORRECT_EMAIL_OR_PASSWORD' } });
        const token = randomBytes(16).toString('hex');
        tokens.set(token, found);
        return send(200, { access_token: token, token_type: 'bearer' });
      }
      if (req.method === 'GET' && url.pathname === '/api/v1/users/me') {
        if (!user) return send(403, { detail: { error: 'CREDENTIALS_INVALID' } });
        const { password: _p, ...record } = user;
        return send(200, { ...record, is_active: true, avatar: null, credits: 200 });
      }
      send(404, { detail: 'Not Found' });
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    kind: 'stub',
    url: `http://127.0.0.1:${port}`,
    requests,
    users: { alice: USERS[0], admin: USERS[1] },
    reset() {
      tokens = new Map();
      injected = [];
      requests.length = 0;
    },
    /** A valid token for a user without going through the log-in page. */
    tokenFor(name) {
      const token = randomBytes(16).toString('hex');
      tokens.set(token, USERS.find((u) => u.email.startsWith(`${name}@`)));
      return token;
    },
    revokeAll() {
      tokens = new Map();
    },
    /** The next `count` requests of method + path get this answer. */
    inject(method, path, status, body, count = 1) {
      for (let i = 0; i < count; i += 1) injected.push({ method, path, status, body });
    },
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
