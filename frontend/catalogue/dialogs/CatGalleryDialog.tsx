// Pages through a cat's pictures: a sliding strip, arrows and dots that wrap round, arrow keys.

import { useEffect, useRef } from 'react';
import { Button, Image, Modal } from '@/kit';
import type { Cat } from '@/core/api';
import { shortText } from '@/core/i18n';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { clampIndex, galleryPictures, stepIndex } from '../common';
import styles from './gallery.module.css';

export interface CatGalleryDialogProps {
  open: boolean;
  cat: Cat | null | undefined;
  index: number;
  onIndexChange(index: number): void;
  onClose(): void;
}

export function CatGalleryDialog({ open, cat, index, onIndexChange, onClose }: CatGalleryDialogProps) {
  const lang = useLanguage();
  const t = useT();
  const pictures = galleryPictures(cat, lang);
  const count = pictures.length;
  const shown = clampIndex(index, count);
  const visible = open && count > 0;

  const keys = useRef({ shown, count, onIndexChange });
  keys.current = { shown, count, onIndexChange };
  useEffect(() => {
    if (!visible || count < 2) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      const step = event.key === 'ArrowLeft' ? -1 : event.key === 'ArrowRight' ? 1 : 0;
      if (step === 0) return;
      event.preventDefault();
      const now = keys.current;
      now.onIndexChange(stepIndex(now.shown, now.count, step));
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [visible, count]);

  const current = pictures[shown];
  return (
    <Modal
      open={visible}
      width={420}
      title={cat?.name ? shortText(cat.name) : t('catImageGallery')}
      onClose={onClose}
      footer={
        <Button type="primary" onClick={onClose}>
          {t('cancel')}
        </Button>
      }
    >
      <div className={styles.body}>
        <div className={styles.frame}>
          <div
            className={styles.strip}
            data-testid="gallery-strip"
            style={{ width: `${Math.max(count, 1) * 100}%`, transform: `translateX(-${(shown * 100) / Math.max(count, 1)}%)` }}
          >
            {pictures.map((picture, i) => (
              <div key={`${i}:${picture.src}`} className={styles.slot} style={{ width: `${100 / count}%` }} aria-hidden={i !== shown}>
                <Image src={picture.src} alt={picture.label} className={styles.picture} />
              </div>
            ))}
          </div>
          {count > 1 ? (
            <>
              <button type="button" className={`${styles.arrow} ${styles.prev}`} aria-label="prev" onClick={() => onIndexChange(stepIndex(shown, count, -1))}>
                ‹
              </button>
              <button type="button" className={`${styles.arrow} ${styles.next}`} aria-label="next" onClick={() => onIndexChange(stepIndex(shown, count, 1))}>
                ›
              </button>
            </>
          ) : null}
        </div>
        <div className={styles.caption} data-testid="gallery-caption">
          {current ? current.label : ''}
          {count > 1 ? ` · ${shown + 1}/${count}` : ''}
        </div>
        {count > 1 ? (
          <div className={styles.dots}>
            {pictures.map((picture, i) => (
              <button
                key={`${i}:${picture.src}`}
                type="button"
                aria-label={picture.label}
                aria-current={i === shown ? true : undefined}
                className={i === shown ? `${styles.dot} ${styles.dotCurrent}` : styles.dot}
                onClick={() => onIndexChange(i)}
              />
            ))}
          </div>
        ) : null}
      </div>
    </Modal>
  );
}
