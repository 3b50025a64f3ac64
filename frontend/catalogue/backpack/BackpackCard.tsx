// One cat of the backpack: picture, task lines, name, tags and its buttons.

import { memo } from 'react';
import { Button, Card, Tag } from '@/kit';
import type { Cat, CatTask } from '@/core/api';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { galleryPictures } from '../common';
import { CatNameAndTags, CatPicture } from '../common';
import { isRunning, taskLine } from './cardModel';
import { cardStyles as styles } from '../common';

export interface BackpackCardProps {
  cat: Cat;
  /** The cat's latest task (ignored for a public cat). */
  task?: CatTask;
  onDesktop: boolean;
  setDesktopPending: boolean;
  animatePending: boolean;
  /** The desktop-animation dialog is open for this cat. */
  desktopDialogHere: boolean;
  /** The unlock dialog is open for this cat. */
  unlockDialogHere: boolean;
  onOpenGallery(cat: Cat): void;
  onRename(cat: Cat): void;
  /** The desktop button: the caller chooses the dialog or the direct change. */
  onDesktopClick(cat: Cat): void;
  onUnlock(cat: Cat): void;
}

export const BackpackCard = memo(function BackpackCard(props: BackpackCardProps) {
  const { cat, onDesktop, setDesktopPending, animatePending } = props;
  const lang = useLanguage();
  const t = useT();
  const pub = Boolean(cat.is_public);
  const task = pub ? undefined : props.task;
  const running = isRunning(task);
  const line = taskLine(cat, task, lang);
  const pictures = galleryPictures(cat, lang);
  const hasStill = Boolean(cat.image_url);

  const desktopShown = pub || hasStill || running;
  const desktopDisabled = onDesktop || running || setDesktopPending || animatePending || (!pub && !hasStill);
  const desktopLoading = !onDesktop && (setDesktopPending || (animatePending && props.desktopDialogHere));
  const cuteShown = !pub && Boolean(cat.gif_url);

  return (
    <Card pattern="app-yellow" className={styles.card} data-testid="cat-card" data-cat-id={cat.id}>
      <div className={styles.column}>
        <CatPicture
          pictures={pictures}
          alt={cat.name || 'cat'}
          galleryLabel={t('catImageGallery')}
          emptyText={t(running ? 'catGenerating' : 'noCatImage')}
          onOpen={() => props.onOpenGallery(cat)}
        />
        {line ? (
          <div className={styles.taskLines} data-testid="cat-task">
            <div className={line.failed ? `${styles.taskText} ${styles.taskFailed}` : styles.taskText}>{line.text}</div>
            {line.failed ? null : (
              <div className={styles.track}>
                <div className={styles.bar} data-testid="cat-task-bar" style={{ width: `${line.progress}%` }} />
              </div>
            )}
          </div>
        ) : null}
        <CatNameAndTags
          name={cat.name || t('unnamed')}
          tags={[
            ...(pub ? [{ text: t('publicCat'), color: 'app-blue' as const }] : []),
            ...(onDesktop ? [{ text: t('mainCat'), color: 'app-teal' as const }] : []),
          ]}
        />
        <div className={styles.buttons}>
          {!pub ? (
            <Button size="small" block onClick={() => props.onRename(cat)}>
              {t('renameCat')}
            </Button>
          ) : null}
          {desktopShown ? (
            <Button
              size="small"
              block
              type={onDesktop ? 'primary' : 'default'}
              disabled={desktopDisabled}
              loading={desktopLoading}
              onClick={() => props.onDesktopClick(cat)}
            >
              {t(onDesktop ? 'mainCat' : 'setMainCat')}
            </Button>
          ) : null}
          {cuteShown && cat.gif_cute_url ? (
            <div className={styles.cute} data-testid="cat-tags">
              <Tag size="small" color="app-teal">
                {t('cuteUnlocked')}
              </Tag>
            </div>
          ) : null}
          {cuteShown && !cat.gif_cute_url ? (
            <Button
              size="small"
              block
              disabled={running || animatePending}
              loading={animatePending && props.unlockDialogHere}
              onClick={() => props.onUnlock(cat)}
            >
              {t('unlockCute')}
            </Button>
          ) : null}
        </div>
      </div>
    </Card>
  );
});
