// The cat's state, its speech bubble and the two timers that move it between states:
// the return timer (one-shot states back to "idle") and the scheduler, which exists only
// while there is a cute picture to alternate with.

import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import {
  bubbleDuration,
  busyRetryDelay,
  isResting,
  pendingRetryDelay,
  pickBubbleText,
  pickNextState,
  randomCandidates,
  stateDwellTime,
  type BubbleKind,
  type CatState,
  type PendingAction,
} from './catStates';

interface Scheduler {
  arm(delay: number): void;
}

export interface CatBehaviour {
  state: CatState;
  bubble: string | null;
  setState(state: CatState): void;
  showBubble(kind: BubbleKind): void;
  returnToIdleAfter(delay: number): void;
  rescheduleState(delay: number): void;
}

export function useCatBehaviour(
  hasCutePicture: boolean,
  pendingRef: RefObject<PendingAction | null>,
): CatBehaviour {
  const [state, setStateValue] = useState<CatState>('idle');
  const [bubble, setBubble] = useState<string | null>(null);
  // Timers read the state when they fire, not when they were armed.
  const stateRef = useRef<CatState>('idle');
  const returnTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const scheduler = useRef<Scheduler | null>(null);

  const setState = useCallback((next: CatState) => {
    stateRef.current = next;
    setStateValue(next);
  }, []);

  const showBubble = useCallback((kind: BubbleKind) => {
    setBubble(pickBubbleText(kind));
  }, []);

  const returnToIdleAfter = useCallback(
    (delay: number) => {
      clearTimeout(returnTimer.current);
      returnTimer.current = setTimeout(() => {
        returnTimer.current = undefined;
        setState('idle');
      }, delay);
    },
    [setState],
  );

  const rescheduleState = useCallback(
    (delay: number) => {
      clearTimeout(returnTimer.current);
      returnTimer.current = undefined;
      if (scheduler.current) scheduler.current.arm(delay);
      else returnToIdleAfter(delay);
    },
    [returnToIdleAfter],
  );

  // The same text set again does not restart the bubble's time: the state does not change.
  useEffect(() => {
    if (bubble === null) return undefined;
    const timer = setTimeout(() => setBubble(null), bubbleDuration);
    return () => clearTimeout(timer);
  }, [bubble]);

  useEffect(() => {
    const candidates = randomCandidates(hasCutePicture);
    if (candidates.length < 2) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const own: Scheduler = {
      arm(delay) {
        clearTimeout(timer);
        timer = setTimeout(fire, delay);
      },
    };
    function fire() {
      timer = undefined;
      if (pendingRef.current) {
        own.arm(pendingRetryDelay);
        return;
      }
      if (!isResting(stateRef.current)) {
        own.arm(busyRetryDelay);
        return;
      }
      const next = pickNextState(stateRef.current, candidates);
      setState(next);
      if (next === 'cute') showBubble('cute');
      own.arm(stateDwellTime(next));
    }
    scheduler.current = own;
    own.arm(stateDwellTime('idle'));
    return () => {
      clearTimeout(timer);
      if (scheduler.current === own) scheduler.current = null;
    };
  }, [hasCutePicture, pendingRef, setState, showBubble]);

  useEffect(() => () => clearTimeout(returnTimer.current), []);

  return { state, bubble, setState, showBubble, returnToIdleAfter, rescheduleState };
}
