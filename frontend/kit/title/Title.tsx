import type { CSSProperties, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './title.module.css';
import { cx, pick } from '../util';
import type { NamedColor } from '../colors';

export interface TitleProps {
  children?: ReactNode;
  size?: 'small' | 'middle' | 'large';
  color?: 'default' | NamedColor;
  className?: string;
  style?: CSSProperties;
}

const ribbonFontSize: Record<string, number> = { small: 14, middle: 20, large: 28 };

export function Title({ children, size = 'middle', color = 'default', className, style }: TitleProps) {
  return (
    <span className={cx(styles.title, className)} style={style}>
      <span
        className={cx(styles.ribbon, color !== 'default' && pick(styles, `color-${color}`))}
        style={{ fontSize: ribbonFontSize[size] ?? ribbonFontSize.middle }}
      >
        <span className={styles.backLeft} aria-hidden="true" />
        <span className={styles.backRight} aria-hidden="true" />
        <span className={styles.foldLeft} aria-hidden="true" />
        <span className={styles.foldRight} aria-hidden="true" />
        <span className={styles.front} aria-hidden="true" />
        <span className={styles.ribbonText}>{children}</span>
      </span>
    </span>
  );
}
