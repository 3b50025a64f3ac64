// PLACEHOLDER route module of "/" (the desktop cat page): its own lazy chunk. The desktop-cat
// work replaces this file; keep the export `component` and the body class set on mount.
import { useEffect } from 'react';

function DesktopCatPagePlaceholder() {
  useEffect(() => {
    document.body.classList.add('pet-window');
    document.body.classList.remove('preference-window');
  }, []);
  return <main data-testid="desktop-cat-page" aria-label="PurrBox" style={{ width: '100vw', height: '100vh' }} />;
}

export const component = DesktopCatPagePlaceholder;
