// The picture of a card: a button opening the gallery, with a count badge, or a plain box.

import { memo } from 'react';
import type { ReactNode } from 'react';
import { Image, Tag } from '@/kit';
import { shortText } from '@/core/i18n';
import type { GalleryPicture } from './galleryPictures';
import styles from './cards.module.css';

export interface CatPictureProps {
  pictures: GalleryPicture[];
  alt: string;
  galleryLabel: string;
  /** Shown in the box when there is no picture. */
  emptyText: string;
  onOpen(): void;
}

export const CatPicture = memo(function CatPicture({ pictures, alt, galleryLabel, emptyText, onOpen }: CatPictureProps) {
  if (pictures.length === 0) {
    return (
      <div className={styles.noPicture} data-testid="cat-no-picture">
        {emptyText}
      </div>
    );
  }
  return (
    <button type="button" className={styles.pictureButton} aria-label={galleryLabel} onClick={onOpen}>
      <Image src={pictures[0].src} width={96} height={96} color="white" alt={alt} thumbnail />
      {pictures.length > 1 ? (
        <span className={styles.badge} data-testid="cat-picture-count">
          {pictures.length}
        </span>
      ) : null}
    </button>
  );
});

/** The name (or `unnamed`) and the tag row of a card. */
export function CatNameAndTags({ name, tags }: { name: string; tags: { text: string; color: 'app-blue' | 'app-teal' }[] }): ReactNode {
  return (
    <>
      <div className={styles.name}>{shortText(name)}</div>
      <div className={styles.tags} data-testid="cat-tags">
        {tags.map((tag) => (
          <Tag key={tag.text} size="small" color={tag.color}>
            {tag.text}
          </Tag>
        ))}
      </div>
    </>
  );
}
