// The settings hook of both windows' components. In "main" it also applies
// every record it loads or hears about to the cat window.

import { useCallback, useEffect, useState } from 'react';
import {
  getPetSettings,
  loadPetSettings,
  onPetSettingsChanged,
  subscribePetSettings,
  updatePetSettings,
} from './settings';
import type { PetSettings, PetSettingsPatch } from './petSettingsRecord';
import { applyPetWindowSettings } from './petWindow';
import { currentWindowLabel, mainWindowLabel, placePetWindowDefault } from './petWindowLookup';
import { applyTrayVisibility } from './trayIcon';

export interface PetSettingsHook {
  settings: PetSettings;
  ready: boolean;
  updateSettings(patch: PetSettingsPatch): Promise<PetSettings>;
}

function inMainWindow(): boolean {
  return currentWindowLabel() === mainWindowLabel;
}

export function usePetSettings(): PetSettingsHook {
  const [settings, setSettings] = useState<PetSettings>(getPetSettings);
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let alive = true;
    let stopListening: (() => void) | undefined;
    const unsubscribe = subscribePetSettings((record) => {
      if (alive) setSettings(record);
    });
    void (async () => {
      const loaded = await loadPetSettings();
      if (!alive) return;
      setSettings(loaded);
      if (inMainWindow()) {
        await applyPetWindowSettings(loaded);
        if (!loaded.position) await placePetWindowDefault();
      }
      if (!alive) return;
      setReady(true);
      const stop = await onPetSettingsChanged((record) => {
        if (!alive) return;
        setSettings(record);
        if (inMainWindow()) void applyPetWindowSettings(record);
      });
      if (alive) stopListening = stop;
      else stop();
    })();
    return () => {
      alive = false;
      unsubscribe();
      stopListening?.();
    };
  }, []);

  const updateSettings = useCallback(async (patch: PetSettingsPatch) => {
    const record = await updatePetSettings(patch);
    setSettings(record);
    if (inMainWindow()) await applyPetWindowSettings(record);
    if (Object.hasOwn(patch, 'trayVisible')) await applyTrayVisibility(record.trayVisible);
    return record;
  }, []);

  return { settings, ready, updateSettings };
}
