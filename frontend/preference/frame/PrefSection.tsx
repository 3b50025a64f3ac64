import type { ReactNode } from 'react';
import { Divider, Title } from '@/kit';
import styles from './frame.module.css';

export interface PrefSectionProps {
  title: string;
  subtitle?: string;
  children?: ReactNode;
  /** The content fills the main area's height and scrolls itself (the card lists). */
  fill?: boolean;
}

/** The frame of one section of the preference window: title, optional subtitle, wave, content. */
export function PrefSection({ title, subtitle, children, fill = false }: PrefSectionProps) {
  return (
    <section className={fill ? `${styles.section} ${styles.fill}` : styles.section} aria-label={title}>
      <div>
        <Title size="middle">{title}</Title>
        {subtitle ? <p className={styles.subtitle}>{subtitle}</p> : null}
        <Divider type="wave-yellow" className={styles.divider} />
      </div>
      {children}
    </section>
  );
}
