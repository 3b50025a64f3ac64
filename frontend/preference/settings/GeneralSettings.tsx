// Section "general": launch at login, taskbar button, tray icon and language.

import { useSyncExternalStore } from 'react';
import { useT } from '@/core/i18n/useLanguage';
import { toLanguage } from '@/core/i18n';
import type { PetSettings, PetSettingsPatch } from '@/core/desktop';
import { applyTrayVisibility, isTrayHosted, subscribeTrayHosted } from '@/core/desktop';
import { SelectRow, SwitchRow } from '../frame';

export interface GeneralSettingsProps {
  settings: PetSettings;
  updateSettings(patch: PetSettingsPatch): Promise<unknown>;
  autostartEnabled: boolean;
  onAutostartChange(requested: boolean): void;
}

export function GeneralSettings({ settings, updateSettings, autostartEnabled, onAutostartChange }: GeneralSettingsProps) {
  const t = useT();
  const trayHosted = useSyncExternalStore(subscribeTrayHosted, isTrayHosted);
  const languageOptions = [
    { key: 'zh-CN', label: t('zhCN') },
    { key: 'en', label: t('en') },
  ];
  const setTray = async (on: boolean) => {
    try {
      await updateSettings({ trayVisible: on });
      await applyTrayVisibility(on);
    } catch {
      // The tray menu's own refresh sets the visibility again from the record.
    }
  };
  return (
    <>
      <SwitchRow label={t('autostart')} hint={t('autostartHint')} checked={autostartEnabled} onChange={onAutostartChange} />
      <SwitchRow
        label={t('taskbar')}
        hint={t('taskbarHint')}
        checked={settings.taskbarVisible}
        onChange={(on) => void updateSettings({ taskbarVisible: on }).catch(() => {})}
      />
      <SwitchRow
        label={t('tray')}
        hint={t('trayHint')}
        note={trayHosted === false ? t('trayNotShown') : undefined}
        checked={settings.trayVisible}
        onChange={(on) => void setTray(on)}
      />
      <SelectRow
        label={t('language')}
        value={settings.language}
        options={languageOptions}
        onChange={(key) => void updateSettings({ language: toLanguage(key) }).catch(() => {})}
      />
    </>
  );
}
