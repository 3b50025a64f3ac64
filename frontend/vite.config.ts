import { readFileSync } from 'node:fs';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { sharedConfig } from './vite.shared.ts';
import { defaultCatWalkPath, serverOrigin } from './core/api/origin.ts';
import { firstCatPictureScript } from './core/desktop/firstPictureMarkup.ts';
import { maxPicturePixels } from './kit/image/pictureSize.ts';

// An index.ts that only re-exports runs nothing of its own. Told so, the bundler follows an
// import through it to the module that holds the name, so a chunk that takes one hook from a
// feature's index does not also load every view beside it: the preference window's state
// loads at start-up, its views only once it is first shown.
const reExportsOnly = /^(?:\s*(?:\/\/[^\n]*|export\s+(?:type\s+)?(?:\*|\{[^}]*\})\s+from\s+['"][^'"]+['"];?))*\s*$/;
const barrels = new Map<string, boolean>();
function hasSideEffects(id: string): boolean {
  if (!/\/frontend\/(?!node_modules\/).*\/index\.ts$/.test(id)) return true;
  let barrel = barrels.get(id);
  if (barrel === undefined) barrels.set(id, (barrel = reExportsOnly.test(readFileSync(id, 'utf8'))));
  return !barrel;
}

// The cat window's first picture, written into the document (core/desktop/firstPictureMarkup.ts):
// the default walk on this build's back end, and the embedded walk as the build names it. The
// app's style sheet stays the document's: the document waits for it before it draws anything,
// and the app finds it there when it is imported.
function firstCatPicture(): Plugin {
  // The app's own setting, as the build resolves it for import.meta.env.
  let apiBase: string | undefined;
  return {
    name: 'purrbox-first-cat-picture',
    configResolved(config) {
      apiBase = config.env.VITE_API_BASE;
    },
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        // The dev server serves the sources as they are.
        let local = '/assets/cat-walk.gif';
        let sheets: string[] = [];
        if (ctx.bundle) {
          const outputs = Object.values(ctx.bundle);
          const asset = outputs.find((out) => out.type === 'asset' && /^assets\/cat-walk-[\w-]+\.gif$/.test(out.fileName));
          if (!asset) throw new Error('the embedded walk assets/cat-walk.gif is not in the build');
          local = `/${asset.fileName}`;
          sheets = outputs.flatMap((out) =>
            out.type === 'chunk' && out.facadeModuleId?.endsWith('/frontend/app/app.tsx') ? [...(out.viteMetadata?.importedCss ?? [])] : [],
          );
          if (sheets.length === 0) throw new Error("the app's style sheet is not in the build");
        }
        const walk = serverOrigin(apiBase) + defaultCatWalkPath;
        return [
          ...sheets.map((file) => ({ tag: 'link', attrs: { rel: 'stylesheet', crossorigin: true, href: `/${file}` }, injectTo: 'head' as const })),
          { tag: 'script', children: firstCatPictureScript(walk, local, maxPicturePixels), injectTo: 'body-prepend' },
        ];
      },
    },
  };
}

export default defineConfig({
  ...sharedConfig,
  plugins: [react(), tailwindcss(), firstCatPicture()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: { treeshake: { moduleSideEffects: hasSideEffects } },
  },
});
