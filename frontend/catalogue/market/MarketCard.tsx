// One cat of the market: picture, name, tags and its one button.

import { memo } from 'react';
import { Button, Card } from '@/kit';
import type { Cat } from '@/core/api';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { galleryPictures } from '../common';
import { CatNameAndTags, CatPicture } from '../common';
import { cardStyles as styles } from '../common';

export interface MarketCardProps {
  cat: Cat;
  loggedIn: boolean;
  onDesktop: boolean;
  purchasePending: boolean;
  /** The purchase confirmation is open for this cat. */
  purchaseHere: boolean;
  onOpenGallery(cat: Cat): void;
  onDesktopClick(cat: Cat): void;
  onBuy(cat: Cat): void;
}

export const MarketCard = memo(function MarketCard(props: MarketCardProps) {
  const { cat, onDesktop } = props;
  const lang = useLanguage();
  const t = useT();
  const pub = Boolean(cat.is_public);

  let button = null;
  if (pub) {
    // Not guarded while the change runs: choosing again is harmless.
    button = (
      <Button size="small" block type={onDesktop ? 'primary' : 'default'} disabled={onDesktop} onClick={() => props.onDesktopClick(cat)}>
        {t(onDesktop ? 'mainCat' : 'setMainCat')}
      </Button>
    );
  } else if (!cat.in_backpack) {
    button = (
      <Button
        size="small"
        block
        type="primary"
        disabled={!props.loggedIn || props.purchasePending}
        loading={props.purchasePending && props.purchaseHere}
        onClick={() => props.onBuy(cat)}
      >
        {t('purchaseCat')}
      </Button>
    );
  }

  return (
    <Card pattern="app-yellow" className={styles.card} data-testid="cat-card" data-cat-id={cat.id}>
      <div className={styles.column}>
        <CatPicture
          pictures={galleryPictures(cat, lang)}
          alt={cat.name || 'cat'}
          galleryLabel={t('catImageGallery')}
          emptyText={t('noCatImage')}
          onOpen={() => props.onOpenGallery(cat)}
        />
        <CatNameAndTags
          name={cat.name || t('unnamed')}
          tags={[
            ...(pub ? [{ text: t('publicCat'), color: 'app-blue' as const }] : []),
            ...(cat.in_backpack ? [{ text: t('alreadyOwned'), color: 'app-teal' as const }] : []),
          ]}
        />
        {button ? <div className={styles.buttons}>{button}</div> : null}
      </div>
    </Card>
  );
});
