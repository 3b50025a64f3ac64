// Whether the document has been on screen once. The preference window is made hidden at start-up
// and may stay so all day: until the user first opens it, its page keeps its state and effects
// but draws nothing, so the engine holds no elements, boxes or faces for it.

import { useEffect, useState } from 'react';

const onScreen = () => document.visibilityState !== 'hidden';

export function useFirstShown(): boolean {
  const [shown, setShown] = useState(onScreen);
  useEffect(() => {
    if (shown) return;
    const follow = () => {
      if (onScreen()) setShown(true);
    };
    document.addEventListener('visibilitychange', follow);
    // Shown between the first render and this effect.
    follow();
    return () => document.removeEventListener('visibilitychange', follow);
  }, [shown]);
  return shown;
}
