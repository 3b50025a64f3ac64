// The application's name and version as the shell reports them, read once when the page mounts.

import { useEffect, useState } from 'react';
import { readAppName, readAppVersion } from '@/core/desktop';

export interface AppInfo {
  name: string;
  version: string;
}

export const fallbackAppInfo: Readonly<AppInfo> = Object.freeze({ name: 'PurrBox', version: '0.1.0' });

/**
 * Each read settles on its own: an unanswered name never hides a version that did arrive.
 * Outside the shell both fail and the placeholders stay.
 */
export function useAppInfo(): AppInfo {
  const [appInfo, setAppInfo] = useState<AppInfo>(fallbackAppInfo);
  useEffect(() => {
    let alive = true;
    const take = (field: keyof AppInfo) => (value: string) => {
      if (alive) setAppInfo((info) => ({ ...info, [field]: value }));
    };
    readAppName().then(take('name'), () => {});
    readAppVersion().then(take('version'), () => {});
    return () => {
      alive = false;
    };
  }, []);
  return appInfo;
}
