// A setting the page is asked to show (a second start with click-through on sends
// "purrbox-open-setting" with "passThrough"): its section is chosen and its row brought into
// view and focused. Each request counts anew; choosing a section from the sidebar forgets it.

import { useCallback, useEffect, useRef, useState } from 'react';
import { isInShell, listen } from '@/shell';
import { openSettingEvent, type ShownSetting } from '@/core/desktop';
import type { SectionId } from './sections';

export const settingSections: Readonly<Record<ShownSetting, SectionId>> = { passThrough: 'cat' };

const isShownSetting = (value: unknown): value is ShownSetting =>
  typeof value === 'string' && Object.hasOwn(settingSections, value);

/** The setting to bring into view, with a count that tells two requests apart. */
export interface SettingRequest {
  setting: ShownSetting;
  seq: number;
}

export function useShownSetting(showSection: (id: SectionId) => void) {
  const [request, setRequest] = useState<SettingRequest | null>(null);
  const showRef = useRef(showSection);
  showRef.current = showSection;

  useEffect(() => {
    if (!isInShell()) return undefined;
    let gone = false;
    let stop: (() => Promise<void>) | undefined;
    listen<unknown>(openSettingEvent, (event) => {
      if (!isShownSetting(event.payload)) return;
      const setting = event.payload;
      showRef.current(settingSections[setting]);
      setRequest((last) => ({ setting, seq: (last?.seq ?? 0) + 1 }));
    }).then(
      (unlisten) => {
        if (gone) void unlisten().catch(() => {});
        else stop = unlisten;
      },
      () => {},
    );
    return () => {
      gone = true;
      void stop?.().catch(() => {});
    };
  }, []);

  const forgetSetting = useCallback(() => setRequest(null), []);
  return { settingRequest: request, forgetSetting };
}
