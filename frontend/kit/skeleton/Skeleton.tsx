import type { CSSProperties, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './skeleton.module.css';
import { cx, pick } from '../util';

export interface SkeletonProps {
  loading?: boolean;
  variant?: 'text' | 'circle' | 'rect' | 'paragraph';
  active?: boolean;
  rows?: number;
  width?: number | string;
  rowWidths?: Array<number | string>;
  widthValue?: number | string;
  heightValue?: number | string;
  className?: string;
  style?: CSSProperties;
  children?: ReactNode;
}

const defaultRowWidths = ['100%', '92%', '84%', '76%', '68%'];

export function Skeleton({
  loading = true,
  variant = 'text',
  active = true,
  rows = 3,
  width,
  rowWidths,
  widthValue,
  heightValue,
  className,
  style,
  children,
}: SkeletonProps) {
  if (!loading && children !== undefined && children !== null) return <>{children}</>;

  const classes = cx(styles.skeleton, active && styles.active, pick(styles, `vt-${variant}`), className);

  if (variant === 'paragraph') {
    const widths = rowWidths && rowWidths.length > 0 ? rowWidths : defaultRowWidths;
    const count = Math.max(1, Math.floor(rows) || 0);
    return (
      <div className={cx(classes, styles.paragraphBlock)} style={style}>
        {Array.from({ length: count }, (_, i) => (
          <span key={i} className={styles.line} style={{ width: widths[Math.min(i, widths.length - 1)] }} />
        ))}
      </div>
    );
  }

  let size: CSSProperties;
  if (variant === 'circle') {
    const side = widthValue ?? heightValue ?? 44;
    size = { width: side, height: side };
  } else if (variant === 'rect') {
    size = { width: widthValue ?? '100%', height: heightValue ?? 120 };
  } else {
    size = { width: width ?? '100%', height: heightValue ?? 16 };
  }
  return <span className={classes} style={{ ...size, ...style }} aria-hidden="true" />;
}
