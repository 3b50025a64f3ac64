import type { HTMLAttributes } from 'react';
import '../theme/theme.css';
import styles from './card.module.css';
import { cx, pick } from '../util';
import type { NamedColor } from '../colors';

export interface CardProps extends Omit<HTMLAttributes<HTMLDivElement>, 'color'> {
  type?: 'default' | 'dashed';
  color?: 'default' | NamedColor;
  pattern?: 'none' | 'default' | NamedColor;
  hoverable?: boolean;
}

export function Card({
  type = 'default',
  color = 'default',
  pattern = 'none',
  hoverable = false,
  children,
  className,
  style,
  ...rest
}: CardProps) {
  const classes = cx(
    styles.card,
    type === 'dashed' && styles['card-dashed'],
    color !== 'default' && pick(styles, `card-${color}`),
    pattern !== 'none' && pick(styles, `pattern-${pattern}`),
    hoverable && styles['card-hoverable'],
    className,
  );
  return (
    <div {...rest} className={classes} style={style}>
      {children}
    </div>
  );
}
