import { Button, Modal } from '@/kit';
import type { AppRelease } from '@/core/api';
import { fillText, shortText } from '@/core/i18n';
import { useT } from '@/core/i18n/useLanguage';
import { compiledVersion, openDownloadUrl, releaseVersion } from './release';

export interface UpdateDialogProps {
  release: AppRelease | null;
  onClose(): void;
}

export function UpdateDialog({ release, onClose }: UpdateDialogProps) {
  const t = useT();
  const latest = releaseVersion(release);
  const body = fillText(t('updateAvailableBody'), { current: compiledVersion || '—', latest: shortText(latest) || '—' });
  const download = () => {
    openDownloadUrl(release?.download_url);
    onClose();
  };
  return (
    <Modal
      open={release !== null}
      title={t('updateAvailableTitle')}
      width={420}
      onClose={onClose}
      footer={
        <>
          <Button onClick={onClose}>{t('updateLater')}</Button>
          <Button type="primary" onClick={download}>
            {t('updateDownload')}
          </Button>
        </>
      }
    >
      <p style={{ margin: 0, fontSize: 14, lineHeight: 1.65, fontWeight: 600 }}>{body}</p>
    </Modal>
  );
}
