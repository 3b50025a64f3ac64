// PLACEHOLDER route module of "/" (the desktop cat page): its own lazy chunk. The desktop-cat
// work replaces this file; keep the export `component` and the body class set on mount.
// Until then it loads and applies the settings and sets the tray up, so that both can be tried
// in the shell.
import { useEffect, useState } from 'react';
import { usePetSettings } from './usePetSettings';
import { initTray } from './tray';
import { localCatGif } from './defaults';

function DesktopCatPagePlaceholder() {
  const { settings } = usePetSettings();
  const [failed, setFailed] = useState<string | undefined>();
  useEffect(() => {
    document.body.classList.add('pet-window');
    document.body.classList.remove('preference-window');
    void initTray();
  }, []);
  const walk = settings.desktopCatGifUrl;
  const src = failed === walk ? localCatGif : walk;
  return (
    <main data-testid="desktop-cat-page" aria-label="PurrBox" style={{ width: '100vw', height: '100vh' }}>
      <img
        src={src}
        alt="purrbox"
        draggable={false}
        style={{ width: '100%', height: '100%', objectFit: 'contain', opacity: Math.max(0.1, settings.opacity / 100) }}
        onError={() => {
          if (src !== localCatGif) setFailed(walk);
        }}
      />
    </main>
  );
}

export const component = DesktopCatPagePlaceholder;
