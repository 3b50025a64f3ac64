// Route module of "/" (the desktop cat page in window "main"), loaded as a chunk of its own.

import { useEffect } from 'react';
import { followSecondStart, initTray } from '@/core/desktop';
import { setWindowBody } from '@/core/routes/windowClass';
import { DesktopCatPage } from './cat-page/DesktopCatPage';

function DesktopCatRoute() {
  useEffect(() => {
    setWindowBody('pet');
    // Not awaited: a failed set-up has logged itself, and the next page start tries again.
    void initTray();
    let stop: (() => void) | undefined;
    let alive = true;
    followSecondStart().then(
      (unlisten) => (alive ? (stop = unlisten) : unlisten()),
      () => {},
    );
    return () => {
      alive = false;
      stop?.();
    };
  }, []);
  return <DesktopCatPage />;
}

export const component = DesktopCatRoute;
