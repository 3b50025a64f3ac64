// Section "cat": the switches and lists that shape the desktop cat.

import { useT } from '@/core/i18n/useLanguage';
import type { PetSettings, PetSettingsPatch } from '@/core/desktop';
import { SelectRow, SwitchRow } from '../frame';
import type { SettingRequest } from '../useShownSetting';
import { hideDelayOptions, nearestOptionKey, opacityOptions, windowSizeOptions } from './options';

export interface CatSettingsProps {
  settings: PetSettings;
  updateSettings(patch: PetSettingsPatch): Promise<unknown>;
  /** A setting asked for from outside: its row is brought into view. */
  shown?: SettingRequest | null;
}

type SwitchField = 'autoAcceptPetRequests' | 'passThrough' | 'alwaysOnTop' | 'hideOnHover';

const switches: readonly { field: SwitchField; label: 'autoAccept' | 'passThrough' | 'alwaysOnTop' | 'hideOnHover'; hint: 'autoAcceptHint' | 'passThroughHint' | 'alwaysOnTopHint' | 'hideOnHoverHint' }[] = [
  { field: 'autoAcceptPetRequests', label: 'autoAccept', hint: 'autoAcceptHint' },
  { field: 'passThrough', label: 'passThrough', hint: 'passThroughHint' },
  { field: 'alwaysOnTop', label: 'alwaysOnTop', hint: 'alwaysOnTopHint' },
  { field: 'hideOnHover', label: 'hideOnHover', hint: 'hideOnHoverHint' },
];

export function CatSettings({ settings, updateSettings, shown }: CatSettingsProps) {
  const t = useT();
  const update = (patch: PetSettingsPatch) => void updateSettings(patch).catch(() => {});
  return (
    <>
      {switches.map(({ field, label, hint }) => (
        <SwitchRow
          key={field}
          label={t(label)}
          hint={t(hint)}
          checked={Boolean(settings[field])}
          onChange={(on) => update({ [field]: on })}
          reveal={shown?.setting === field ? shown.seq : undefined}
        />
      ))}
      {settings.hideOnHover && (
        <SelectRow
          label={t('hideDelay')}
          value={String(settings.hideOnHoverDelay)}
          options={[...hideDelayOptions]}
          onChange={(key) => update({ hideOnHoverDelay: Number(key) })}
        />
      )}
      <SelectRow
        label={t('windowSize')}
        value={nearestOptionKey(settings.scale, windowSizeOptions)}
        options={[...windowSizeOptions]}
        onChange={(key) => update({ scale: Number(key) })}
      />
      <SelectRow
        label={t('opacity')}
        value={nearestOptionKey(settings.opacity, opacityOptions)}
        options={[...opacityOptions]}
        onChange={(key) => update({ opacity: Number(key) })}
      />
    </>
  );
}
