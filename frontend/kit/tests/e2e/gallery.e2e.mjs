// The kit gallery in Chromium: checks what only a real layout shows (fonts, the kit-wide rule,
// placement of the Select menu near the window's edges, the dialog's clip and focus) and leaves
// screenshots for looking at by eye. The gallery is served by a development server of its own,
// since it is not part of the program's build.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { test, assert } from '../../../tests/e2e/harness.mjs';

const frontendDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

async function startGallery() {
  const cacheDir = await mkdtemp(path.join(os.tmpdir(), 'kit-gallery-cache-'));
  const server = await createServer({
    root: frontendDir,
    configFile: path.join(frontendDir, 'vite.config.ts'),
    cacheDir,
    server: { port: 0, host: '127.0.0.1', strictPort: false, hmr: false },
    logLevel: 'error',
  });
  await server.listen();
  const { port } = server.httpServer.address();
  return {
    url: (query = '') => `http://127.0.0.1:${port}/kit/gallery/index.html${query}`,
    close: async () => {
      await server.close();
      await rm(cacheDir, { recursive: true, force: true });
    },
  };
}

test(
  'kit gallery: fonts, kit-wide rule, select placement, dialog',
  async (t) => {
    const gallery = await startGallery();
    try {
      const page = await t.browserPage({ viewport: { width: 1200, height: 1500 } });
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(gallery.url(), { waitUntil: 'networkidle' });
      await page.evaluate(() => document.fonts.ready);

      const look = await page.evaluate(async () => {
        const button = document.querySelector('button[class^="animal-btn-"]');
        const style = getComputedStyle(button);
        return {
          nunito: (await document.fonts.load('700 16px Nunito', 'Cat')).length > 0,
          noto: (await document.fonts.load('400 16px "Noto Sans SC"', '请选择')).length > 0,
          family: style.fontFamily,
          color: style.color,
          fontFaces: [...document.fonts].map((f) => `${f.family.replace(/["']/g, '')} ${f.weight}`),
        };
      });
      assert.ok(look.nunito && look.noto, `kit fonts load (${JSON.stringify(look)})`);
      assert.match(look.family, /^Nunito/);
      assert.equal(look.color, 'rgb(121, 79, 39)');
      // the nine faces, in declaration order
      assert.deepEqual(look.fontFaces, [
        'Nunito 500', 'Nunito 700', 'Nunito 900',
        'Noto Sans SC 400', 'Noto Sans SC 500', 'Noto Sans SC 700',
        'Noto Sans SC 400', 'Noto Sans SC 500', 'Noto Sans SC 700',
      ]);
      // The loading scene moves: the island bobs and the fish follows its path.
      const pose = () =>
        page.evaluate(() => ['whole-island', 'fish', 'tree'].map((id) => document.getElementById(id).getAttribute('transform')));
      const before = await pose();
      await page.waitForTimeout(800);
      const after = await pose();
      assert.ok(before.every(Boolean), `scene parts are animated (${before})`);
      assert.notDeepEqual(after, before);
      await t.screenshot(page, 'kit-gallery');

      // The failed picture shows its replacement.
      assert.equal(await page.getByRole('img', { name: '图片加载失败' }).count(), 1);

      // Select: beside the trigger, to its left when the window's right edge is near.
      const select = page.getByRole('combobox', { name: '语言' });
      const place = async () => {
        await select.click();
        const menu = page.getByRole('listbox');
        await menu.waitFor();
        const [a, b] = await Promise.all([select.boundingBox(), menu.boundingBox()]);
        await page.getByRole('option', { name: 'English' }).hover();
        await page.waitForTimeout(600);
        return { trigger: a, menu: b };
      };
      let at = await place();
      assert.ok(Math.abs(at.menu.x - (at.trigger.x + at.trigger.width + 6)) < 1, 'menu opens 6 px right of the trigger');
      await t.screenshot(page, 'kit-gallery-select');
      await page.keyboard.press('Escape');
      assert.equal(await page.getByRole('listbox').count(), 0);

      await page.setViewportSize({ width: at.trigger.x + at.trigger.width + 150, height: 1500 });
      at = await place();
      // No room on the right: under the trigger, from its right edge, never left of it.
      assert.ok(Math.abs(at.menu.x + at.menu.width - (at.trigger.x + at.trigger.width)) < 1, 'menu ends at the trigger\'s right edge');
      assert.ok(at.menu.x >= at.trigger.x - 0.5, 'menu starts no left of the trigger');
      assert.ok(Math.abs(at.menu.y - (at.trigger.y + at.trigger.height + 6)) < 1, 'menu opens 6 px under the trigger');
      await page.keyboard.press('Escape');

      // Dialog: clipped panel, focus moved in, body scroll locked.
      await page.setViewportSize({ width: 1200, height: 900 });
      await page.goto(gallery.url('?modal'), { waitUntil: 'networkidle' });
      await page.getByRole('dialog').waitFor();
      await page.waitForTimeout(600);
      const dialog = await page.evaluate(() => {
        const box = document.querySelector('[role="dialog"]');
        const panel = box.querySelector('div');
        return {
          clip: getComputedStyle(panel).clipPath,
          focusInside: box.contains(document.activeElement),
          overflow: document.body.style.overflow,
        };
      });
      assert.match(dialog.clip, /animal-modal-clip/);
      assert.ok(dialog.focusInside, 'focus is inside the dialog');
      assert.equal(dialog.overflow, 'hidden');
      await t.screenshot(page, 'kit-gallery-modal');
      assert.deepEqual(errors, []);
    } finally {
      await gallery.close();
    }
  },
  { timeout: 90000 },
);
