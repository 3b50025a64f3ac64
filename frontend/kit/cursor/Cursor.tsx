import type { CSSProperties, ReactNode } from 'react';
import '../theme/theme.css';
import { cx } from '../util';

export interface CursorProps {
  children?: ReactNode;
  className?: string;
  style?: CSSProperties;
  forceAll?: boolean;
}

// Only a wrapper: its "animal-" class gives the content the kit font and text colour. These
// class names are fixed on purpose and have no rules of their own.
export function Cursor({ children, className, style, forceAll = true }: CursorProps) {
  return (
    <div className={cx('animal-cursor', forceAll ? 'animal-cursor--force' : 'animal-cursor--scoped', className)} style={style}>
      {children}
    </div>
  );
}
