import { useSyncExternalStore } from 'react';
import { shortText } from '@/core/i18n';
import { useT } from '@/core/i18n/useLanguage';
import { getSettingsStorageProblem, subscribeSettingsStorage } from '@/core/desktop';
import styles from './notice.module.css';

/**
 * Says that the settings file could not be read or a change not saved, with the shell's reason
 * cut as every text the program did not write itself: the switches then show what this run
 * holds, not what is kept. Nothing while all is well.
 */
export function SettingsStorageNotice() {
  const problem = useSyncExternalStore(subscribeSettingsStorage, getSettingsStorageProblem);
  const t = useT();
  if (!problem) return null;
  return (
    <div className={styles.notice} role="alert" data-testid="settings-storage-notice">
      <p className={styles.text}>{t(problem.failed === 'read' ? 'settingsNotRead' : 'settingsNotSaved')}</p>
      <p className={styles.detail}>{shortText(problem.detail)}</p>
    </div>
  );
}
