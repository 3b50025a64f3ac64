// Screenshots the kit gallery in headless Chromium: starts the dev server, opens the page
// (and once more with the dialog open), writes PNGs into the folder given (default /tmp).
// A fresh profile folder each run. Usage: node kit/gallery/shoot.mjs [outDir] [--hover-select]
import { createServer } from 'vite';
import { chromium } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const outDir = process.argv[2] && !process.argv[2].startsWith('--') ? process.argv[2] : '/tmp';

const server = await createServer({ root, configFile: join(root, 'vite.config.ts'), server: { port: 0, host: '127.0.0.1' }, logLevel: 'error' });
await server.listen();
const address = server.httpServer.address();
const base = `http://127.0.0.1:${address.port}/kit/gallery/index.html`;

const context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'kit-gallery-')), {
  executablePath: '/usr/bin/chromium',
  headless: true,
  viewport: { width: 1200, height: 1500 },
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
});
try {
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(base, { waitUntil: 'networkidle' });
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(1200);
  await page.screenshot({ path: join(outDir, 'kit-gallery.png'), fullPage: true });

  // Select open with the pointer over a row.
  await page.getByRole('combobox', { name: '语言' }).click();
  await page.waitForTimeout(100);
  await page.getByRole('option', { name: 'English' }).hover();
  await page.waitForTimeout(700);
  const box = await page.getByRole('combobox', { name: '语言' }).boundingBox();
  await page.screenshot({
    path: join(outDir, 'kit-gallery-select.png'),
    clip: { x: Math.max(0, box.x - 60), y: Math.max(0, box.y - 80), width: 480, height: 220 },
  });
  await page.keyboard.press('Escape');

  await page.goto(`${base}?modal`, { waitUntil: 'networkidle' });
  await page.waitForTimeout(800);
  await page.screenshot({ path: join(outDir, 'kit-gallery-modal.png') });
  if (errors.length) console.log('page errors:\n' + errors.join('\n'));
  console.log(`wrote ${join(outDir, 'kit-gallery.png')}, -select.png, -modal.png`);
} finally {
  await context.close();
  await server.close();
}
