import type { CSSProperties, KeyboardEvent, MouseEvent, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './tag.module.css';
import { cx, pick } from '../util';
import type { NamedColor } from '../colors';

export type TagVariant = 'solid' | 'outlined' | 'dashed' | 'soft';

export interface TagProps {
  children?: ReactNode;
  size?: 'small' | 'medium' | 'large';
  variant?: TagVariant;
  color?: 'default' | NamedColor;
  closable?: boolean;
  onClose?: (event: MouseEvent<HTMLButtonElement>) => void;
  onClick?: (event: MouseEvent<HTMLSpanElement> | KeyboardEvent<HTMLSpanElement>) => void;
  disabled?: boolean;
  className?: string;
  style?: CSSProperties;
}

export function Tag({
  children,
  size = 'medium',
  variant = 'soft',
  color = 'default',
  closable = false,
  onClose,
  onClick,
  disabled = false,
  className,
  style,
}: TagProps) {
  const colorClass =
    color === 'default' ? undefined : variant === 'solid' ? pick(styles, `color-${color}-solid`) : pick(styles, `color-${color}-${variant}`);
  const clickable = !!onClick && !disabled;
  const classes = cx(
    styles.tag,
    pick(styles, `size-${size}`),
    pick(styles, `variant-${variant}`),
    colorClass,
    disabled && styles['is-disabled'],
    clickable && styles['is-clickable'],
    className,
  );

  const content = (
    <>
      <span className={styles.text}>{children}</span>
      {closable && (
        <button
          type="button"
          className={styles.close}
          aria-label="close"
          disabled={disabled}
          onClick={(event) => {
            event.stopPropagation();
            if (!disabled) onClose?.(event);
          }}
          onKeyDown={(event) => event.stopPropagation()}
        >
          ×
        </button>
      )}
    </>
  );

  if (!clickable) {
    return (
      <span className={classes} style={style}>
        {content}
      </span>
    );
  }
  return (
    <span
      className={classes}
      style={style}
      role="button"
      tabIndex={0}
      onClick={(event) => onClick?.(event)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onClick?.(event);
        }
      }}
    >
      {content}
    </span>
  );
}
