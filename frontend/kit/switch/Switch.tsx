import { useState } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './switch.module.css';
import { cx } from '../util';

export interface SwitchProps {
  checked?: boolean;
  defaultChecked?: boolean;
  size?: 'default' | 'small';
  disabled?: boolean;
  loading?: boolean;
  checkedChildren?: ReactNode;
  unCheckedChildren?: ReactNode;
  onChange?: (checked: boolean) => void;
  className?: string;
  'aria-label'?: string;
  'aria-labelledby'?: string;
}

export function Switch({
  checked,
  defaultChecked = false,
  size = 'default',
  disabled = false,
  loading = false,
  checkedChildren,
  unCheckedChildren,
  onChange,
  className,
  'aria-label': ariaLabel,
  'aria-labelledby': ariaLabelledby,
}: SwitchProps) {
  const controlled = checked !== undefined;
  const [ownChecked, setOwnChecked] = useState(defaultChecked);
  const on = controlled ? checked : ownChecked;

  const flip = () => {
    if (disabled || loading) return;
    const next = !on;
    if (!controlled) setOwnChecked(next);
    onChange?.(next);
  };

  // Space and Enter flip it on key down; the button's own activation on key up is cancelled
  // so one press is one flip.
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      flip();
    }
  };
  const onKeyUp = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === ' ' || event.key === 'Enter') event.preventDefault();
  };

  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-busy={loading || undefined}
      aria-label={ariaLabel}
      aria-labelledby={ariaLabelledby}
      disabled={disabled}
      className={cx(
        styles.switch,
        size === 'small' && styles['switch-small'],
        on && styles['switch-checked'],
        disabled && styles['switch-disabled'],
        loading && styles['switch-loading'],
        className,
      )}
      onClick={flip}
      onKeyDown={onKeyDown}
      onKeyUp={onKeyUp}
    >
      <span className={styles.handle}>{loading && <span className={styles.spinner} />}</span>
      <span className={styles.inner}>{on ? checkedChildren : unCheckedChildren}</span>
    </button>
  );
}
