// The desktop cat: one animated picture filling the transparent cat window, a speech bubble
// now and then, the cat menu on a right click, dragging, hide on hover and the paid unlock of
// the cute animation. Nothing runs between the page's own timers while the cat idles.

import { Suspense, lazy, useCallback, useEffect, useRef, useState, useSyncExternalStore, type SyntheticEvent } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  creditsQuery as creditsQueryOptions,
  desktopCatPollKey,
  desktopCatPollQuery,
  hasToken,
  mainCatQuery,
} from '@/core/api';
import { useDocumentLanguage } from '@/core/i18n/useDocumentLanguage';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { useAccountSession } from '@/core/session';
import { usePetSettings } from '@/core/desktop';
import {
  catPictureClasses,
  firstCatPictureFailed,
  handOverFirstCatPicture,
  isBuiltInCat,
  localCatGif,
} from '@/core/desktop';
import type { CatAction } from '@/core/desktop';
import { loadedPictureFits, pictureFits } from '@/kit/image/pictureSize';
import {
  eatDuration,
  greetDuration,
  petDuration,
  stateDwellTime,
  type PendingAction,
} from './catStates';
import { useCatBehaviour } from './useCatBehaviour';
import { useCatPointer } from './useCatPointer';
import { useHoverHide } from './useHoverHide';
import { arrivedCuteUrl, useCuteUnlock } from './useCuteUnlock';
import { usePetWindowRoom } from './usePetWindowRoom';

// Seldom opened: the dialog's code, and the kit it is made of, load when it first opens rather
// than before the cat's first frame.
const CuteUnlockDialog = lazy(() => import('./CuteUnlockDialog').then((m) => ({ default: m.CuteUnlockDialog })));

function subscribeVisibility(onChange: () => void): () => void {
  document.addEventListener('visibilitychange', onChange);
  return () => document.removeEventListener('visibilitychange', onChange);
}
const pageVisible = () => document.visibilityState !== 'hidden';

export function DesktopCatPage() {
  const { settings, updateSettings } = usePetSettings();
  useDocumentLanguage(settings.language);
  const { token } = useAccountSession();
  const loggedIn = hasToken(token);
  const queryClient = useQueryClient();

  const [pendingAction, setPendingValue] = useState<PendingAction | null>(null);
  const pendingRef = useRef<PendingAction | null>(null);
  const setPending = useCallback((action: PendingAction | null) => {
    pendingRef.current = action;
    setPendingValue(action);
  }, []);

  const walkPicture = settings.desktopCatGifUrl;
  const cutePicture = settings.desktopCatCuteGifUrl || '';
  const hasCutePicture = cutePicture !== '';
  const catId = settings.desktopCatId;

  const { state, bubble, setState, showBubble, returnToIdleAfter, rescheduleState } = useCatBehaviour(
    hasCutePicture,
    pendingRef,
  );
  const hoverHidden = useHoverHide(
    settings.hideOnHover,
    settings.hideOnHoverDelay,
    Boolean(settings.passThrough),
  );
  const visible = useSyncExternalStore(subscribeVisibility, pageVisible, () => true);

  // ---- server state -----------------------------------------------------------------

  useQuery(mainCatQuery(token));
  const creditsQuery = useQuery(creditsQueryOptions(token));
  const pollQuery = useQuery(desktopCatPollQuery(token, catId, pendingAction));

  const unlock = useCuteUnlock({
    token,
    catId,
    language: settings.language,
    credits: creditsQuery.data,
    onStarted: setPending,
  });

  // ---- actions -------------------------------------------------------------------------

  const latest = useRef({ settings, loggedIn, hasCutePicture });
  latest.current = { settings, loggedIn, hasCutePicture };

  const handleCatClick = useCallback(() => {
    if (latest.current.settings.passThrough) return;
    setState('greet');
    showBubble('greet');
    returnToIdleAfter(greetDuration);
  }, [setState, showBubble, returnToIdleAfter]);

  const handleCatAction = useCallback(
    (action: CatAction) => {
      if (action === 'pet') {
        setState('pet');
        showBubble('pet');
        returnToIdleAfter(petDuration);
      } else if (action === 'feed') {
        setState('eat');
        showBubble('eat');
        returnToIdleAfter(eatDuration);
      } else if (action === 'cute') {
        const now = latest.current;
        if (now.hasCutePicture || !now.loggedIn || isBuiltInCat(now.settings.desktopCatId)) {
          setState('cute');
          showBubble('cute');
          rescheduleState(stateDwellTime('cute'));
        } else {
          unlock.openDialog();
        }
      }
    },
    [setState, showBubble, returnToIdleAfter, rescheduleState, unlock.openDialog],
  );

  // The ordered animation has arrived: keep it, and show it at once.
  const arrivedUrl = pendingAction === 'cute' ? arrivedCuteUrl(pollQuery.data, catId) : undefined;
  useEffect(() => {
    if (!arrivedUrl || pendingRef.current !== 'cute') return;
    void updateSettings({ desktopCatCuteGifUrl: arrivedUrl }).catch(() => {});
    setPending(null);
    queryClient.removeQueries({ queryKey: desktopCatPollKey() });
    setState('cute');
    showBubble('cute');
    rescheduleState(stateDwellTime('cute'));
  }, [arrivedUrl, updateSettings, setPending, queryClient, setState, showBubble, rescheduleState]);

  const { pointerHandlers, onContextMenu } = useCatPointer({
    passThrough: Boolean(settings.passThrough),
    keepInScreen: Boolean(settings.keepInScreen),
    onClick: handleCatClick,
    onCatAction: handleCatAction,
    updateSettings,
  });

  // ---- picture -------------------------------------------------------------------------

  const statePicture = state === 'cute' && hasCutePicture ? cutePicture : walkPicture;
  // The displayed picture follows the state's picture; a failed one gives way to the
  // animation that travels with the application until the state's picture changes. The first
  // one may be known to fail already: the document's own first picture asked for it.
  const [shown, setShown] = useState(() => ({
    from: statePicture,
    url: firstCatPictureFailed(statePicture) ? localCatGif : statePicture,
  }));
  let displayed = shown.url;
  if (statePicture !== shown.from && statePicture) {
    setShown({ from: statePicture, url: statePicture });
    displayed = statePicture;
  }
  const onPictureError = () => {
    if (displayed !== localCatGif) setShown({ from: statePicture, url: localCatGif });
  };

  // The engine keeps one decoded animation per address for every element that shows it, and
  // starts it again from its first frame only once no element holds it any more. So each new
  // element is given its address after the old one has let go of it (on its way out), and the
  // decoded frames are shared instead of piling up, one copy per state change. The document's
  // first picture shows the same animation until this element can be drawn. A picture is drawn,
  // and so decoded, only once its size is known to fit; one far larger fails as if it had not
  // loaded.
  const showPicture = useCallback(
    (img: HTMLImageElement | null) => {
      if (!img) return;
      img.src = displayed;
      if (loadedPictureFits(img)) handOverFirstCatPicture(img);
      else img.style.visibility = 'hidden';
      return () => img.removeAttribute('src');
    },
    [displayed],
  );
  const onPictureLoad = (event: SyntheticEvent<HTMLImageElement>) => {
    const img = event.currentTarget;
    if (!pictureFits(img.naturalWidth, img.naturalHeight)) {
      onPictureError();
      return;
    }
    if (img.style.visibility !== 'hidden') return;
    img.style.visibility = '';
    handOverFirstCatPicture(img);
  };

  // While the window is grown for the dialog or a notice, the cat keeps its own size and place.
  const catBox = usePetWindowRoom(unlock.open);
  const catAreaStyle = catBox
    ? { inset: 'auto', left: catBox.left, top: catBox.top, width: catBox.width, height: catBox.height }
    : undefined;
  const bubbleStyle = catBox
    ? { left: catBox.left + catBox.width / 2, top: catBox.top + catBox.height * 0.08 }
    : undefined;

  const [unlockOpened, setUnlockOpened] = useState(false);
  if (unlock.open && !unlockOpened) setUnlockOpened(true);

  // A hidden cat draws nothing: no picture element, so no animation runs.
  const drawCat = visible && !hoverHidden;
  useEffect(() => {
    if (!drawCat) handOverFirstCatPicture(null);
  }, [drawCat]);
  const opacity = hoverHidden ? 0 : Math.max(0.1, settings.opacity / 100);

  return (
    <div
      className="relative h-screen w-screen overflow-hidden bg-transparent"
      style={{ background: 'transparent', opacity }}
      onContextMenu={onContextMenu}
      data-testid="desktop-cat-page"
      data-cat-state={state}
    >
      <div className="absolute inset-0 cursor-grab active:cursor-grabbing" style={catAreaStyle} {...pointerHandlers}>
        {drawCat && (
          <img
            key={`${catId}|${state}|${displayed}`}
            className={catPictureClasses}
            ref={showPicture}
            alt="purrbox"
            draggable={false}
            onLoad={onPictureLoad}
            onError={onPictureError}
          />
        )}
      </div>
      {bubble !== null && !hoverHidden && (
        <div
          style={bubbleStyle}
          className="pointer-events-none absolute left-1/2 top-[8%] z-10 -translate-x-1/2 rounded-2xl bg-white/90 px-3 py-1.5 text-sm font-medium whitespace-nowrap text-gray-800 shadow-md backdrop-blur-sm">
          {bubble}
        </div>
      )}
      {unlockOpened && (
        <LanguageProvider language={settings.language}>
          <Suspense fallback={null}>
            <CuteUnlockDialog
              open={unlock.open}
              sending={unlock.sending}
              cost={unlock.cost}
              style={unlock.style}
              onStyle={unlock.setStyle}
              onClose={unlock.close}
              onConfirm={unlock.confirm}
              insetTop={catBox?.dialogInsetTop ?? 0}
            />
          </Suspense>
        </LanguageProvider>
      )}
    </div>
  );
}
