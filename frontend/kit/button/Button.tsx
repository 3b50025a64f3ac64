import type { ButtonHTMLAttributes, KeyboardEvent, MouseEvent, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './button.module.css';
import { cx, pick } from '../util';

export type ButtonType = 'default' | 'primary' | 'dashed' | 'text' | 'link';
export type ButtonSize = 'small' | 'middle' | 'large';

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'type'> {
  type?: ButtonType;
  size?: ButtonSize;
  danger?: boolean;
  ghost?: boolean;
  block?: boolean;
  loading?: boolean;
  icon?: ReactNode;
  htmlType?: 'button' | 'submit' | 'reset';
}

export function Button({
  type = 'default',
  size = 'middle',
  danger = false,
  ghost = false,
  block = false,
  loading = false,
  disabled = false,
  icon,
  htmlType = 'button',
  children,
  className,
  onClick,
  onKeyDown,
  ...rest
}: ButtonProps) {
  const classes = cx(
    styles.btn,
    pick(styles, `btn-${type}`),
    pick(styles, `btn-${size}`),
    danger && styles['btn-danger'],
    ghost && styles['btn-ghost'],
    block && styles['btn-block'],
    loading && styles['btn-loading'],
    className,
  );

  // A loading button takes no activation at all: pointer events are off in the style sheet,
  // and keyboard presses and synthetic clicks (a form's implicit submit) are dropped here,
  // so an order in flight cannot be sent twice.
  const handleClick = (event: MouseEvent<HTMLButtonElement>) => {
    if (loading) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    onClick?.(event);
  };
  const handleKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (loading && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      return;
    }
    onKeyDown?.(event);
  };

  const hasChildren = children !== undefined && children !== null && children !== false && children !== '';
  return (
    <button
      {...rest}
      type={htmlType}
      className={classes}
      disabled={disabled}
      aria-busy={loading || undefined}
      onClick={handleClick}
      onKeyDown={handleKeyDown}
    >
      {icon != null && !loading && <span className={styles['btn-icon']}>{icon}</span>}
      {hasChildren && <span>{children}</span>}
    </button>
  );
}
