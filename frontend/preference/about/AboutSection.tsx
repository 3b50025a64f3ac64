// The section "about": name and version, a few words, and a button that copies both.

import { Button, Card } from '@/kit';
import { useT } from '@/core/i18n/useLanguage';
import type { AppInfo } from '../useAppInfo';

export interface AboutSectionProps {
  appInfo: AppInfo;
  infoCopied: boolean;
  onCopy(): void;
}

export function AboutSection({ appInfo, infoCopied, onCopy }: AboutSectionProps) {
  const t = useT();
  const nameAndVersion = `${appInfo.name} v${appInfo.version}`;
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>
      <Card color="app-teal">
        <div style={{ fontSize: 18, fontWeight: 700 }}>{appInfo.name}</div>
        <div style={{ marginTop: 6, opacity: 0.9 }}>{`${t('aboutVersion')} v${appInfo.version}`}</div>
      </Card>
      <Card>
        <p style={{ margin: 0, lineHeight: 1.7 }}>{t('aboutDesc')}</p>
        <p style={{ margin: '12px 0 0', lineHeight: 1.7, fontWeight: 600 }}>{t('aboutFun')}</p>
      </Card>
      <Card>
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 16 }}>
          <div>
            <div style={{ fontWeight: 700 }}>{t('copyInfo')}</div>
            <div style={{ marginTop: 4, fontSize: 12, color: 'var(--animal-text-color-secondary, #9f927d)' }}>{nameAndVersion}</div>
          </div>
          <Button type="primary" onClick={onCopy}>
            {infoCopied ? t('copied') : t('copyInfo')}
          </Button>
        </div>
      </Card>
    </div>
  );
}
