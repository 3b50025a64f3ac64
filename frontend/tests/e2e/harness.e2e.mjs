// The harness itself: what one test's pages leave behind never shows in the next test's log.
import http from 'node:http';
import { test, assert, waitFor, beginTest } from '../../tests/e2e/harness.mjs';
import { BLANK_PATH } from '../../tests/e2e/static-server.mjs';

/**
 * Stands between pages and the back end and keeps the requests for `heldPath` until `release()`,
 * as a loaded machine may hand a closed page's request to the back end late; the rest (CORS
 * preflights too) passes at once. `release` answers what the back end did with each.
 */
async function startRelay(target, heldPath) {
  const held = [];
  const forward = (req, res) =>
    new Promise((resolve) => {
      const out = http.request(new URL(req.url, target), { method: req.method, headers: req.headers }, (answer) => {
        if (!res.destroyed) {
          res.writeHead(answer.statusCode, answer.headers);
          answer.pipe(res);
        } else answer.resume();
        resolve(answer.statusCode);
      });
      out.on('error', () => {
        res.destroy();
        resolve('turned away');
      });
      out.end();
    });
  const server = http.createServer((req, res) => {
    if (req.method === 'GET' && new URL(req.url, target).pathname === heldPath) held.push({ headers: req.headers, go: () => forward(req, res) });
    else forward(req, res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    held,
    release: () => Promise.all(held.splice(0).map((request) => request.go())),
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

test('a request an earlier test’s page left in flight is not logged as the next test’s', async (t) => {
  const path = '/api/v1/users/me';
  const relay = await startRelay(t.backend.origin, path);
  const tests = [];
  try {
    const earlier = beginTest(t.env, 'earlier');
    tests.push(earlier);
    const page = await earlier.browserPage();
    await page.goto(earlier.url(BLANK_PATH));
    await page.evaluate((url) => void fetch(url).catch(() => undefined), relay.origin + path);
    await waitFor(() => relay.held.length === 1, { message: 'the earlier page’s request, held on its way' });
    assert.equal(relay.held[0].headers[t.env.markHeader], earlier.mark, 'the page’s request carries its test’s mark');
    await earlier.close();

    const next = beginTest(t.env, 'next');
    tests.push(next);
    const fates = await relay.release();
    const own = await next.browserPage();
    await own.goto(next.url(BLANK_PATH));
    assert.equal(await own.evaluate((url) => fetch(url).then((r) => r.status), t.backend.origin + path), 401);
    assert.deepEqual(
      t.backend.requestLog.map((r) => [r.path, r.headers[t.env.markHeader]]),
      [[path, next.mark]],
      'only the next test’s own request is logged',
    );
    assert.deepEqual(fates, ['turned away'], 'the late request was not answered from the next test’s world');
  } finally {
    await Promise.allSettled(tests.map((one) => one.close()));
    await relay.close();
  }
});
