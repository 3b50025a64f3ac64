#!/usr/bin/env node
// Starts the fake back end: node test-server/main.mjs [--port N] [--seed demo|test|empty] [--auto-advance MS]
// Port and seed may also come from PURRBOX_FAKE_PORT and PURRBOX_FAKE_SEED. Binds 127.0.0.1 only.
import { startFakeBackend } from './index.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at !== -1 && at + 1 < process.argv.length) return process.argv[at + 1];
  const inline = process.argv.find((arg) => arg.startsWith(`--${name}=`));
  return inline ? inline.slice(name.length + 3) : fallback;
}

const port = Number(option('port', process.env.PURRBOX_FAKE_PORT ?? '8787'));
const seed = option('seed', process.env.PURRBOX_FAKE_SEED ?? 'demo');
const autoAdvanceMs = Number(option('auto-advance', seed === 'demo' ? '4000' : '0'));

if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`bad port: ${port}`);
  process.exit(2);
}
if (!['demo', 'test', 'empty'].includes(seed)) {
  console.error(`bad seed: ${seed} (demo, test or empty)`);
  process.exit(2);
}

let backend;
try {
  backend = await startFakeBackend({ port, seed, autoAdvanceMs });
} catch (error) {
  if (error?.code !== 'EADDRINUSE') throw error;
  console.error(`port ${port} is in use: stop the demo back end or whatever holds it`);
  process.exit(3);
}
console.log(`fake back end listening on ${backend.origin} (seed ${seed})`);

const stop = () => backend.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
