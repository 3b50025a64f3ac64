import { useRef, useState } from 'react';
import type { ChangeEvent, InputHTMLAttributes, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './input.module.css';
import { cx, pick } from '../util';

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'size' | 'prefix' | 'value' | 'defaultValue' | 'onChange'> {
  size?: 'small' | 'middle' | 'large';
  prefix?: ReactNode;
  suffix?: ReactNode;
  allowClear?: boolean;
  status?: 'error' | 'warning';
  shadow?: boolean;
  value?: string;
  defaultValue?: string;
  onChange?: (event: ChangeEvent<HTMLInputElement>) => void;
  onClear?: () => void;
  clearAriaLabel?: string;
}

const nativeValueSetter = (): ((this: HTMLInputElement, v: string) => void) | undefined =>
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;

export function Input({
  size = 'middle',
  prefix,
  suffix,
  allowClear = false,
  status,
  shadow = false,
  disabled = false,
  className,
  value,
  defaultValue,
  onChange,
  onClear,
  clearAriaLabel = '清除',
  ...rest
}: InputProps) {
  const controlled = value !== undefined;
  const [ownText, setOwnText] = useState(defaultValue ?? '');
  const text = controlled ? value : ownText;
  const inputRef = useRef<HTMLInputElement>(null);

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    if (!controlled) setOwnText(event.target.value);
    onChange?.(event);
  };

  // Clearing goes through the element's own value setter and a bubbling input event, so the
  // owner's onChange sees exactly what a user deleting the text would produce.
  const clear = () => {
    if (!controlled) setOwnText('');
    onClear?.();
    const el = inputRef.current;
    if (!el) return;
    nativeValueSetter()?.call(el, '');
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };

  const wrapperClasses = cx(
    styles.wrapper,
    pick(styles, `wrapper-${size}`),
    status && pick(styles, `wrapper-${status}`),
    disabled && styles['wrapper-disabled'],
    !shadow && styles['wrapper-no-shadow'],
    className,
  );

  return (
    <span className={wrapperClasses}>
      {prefix != null && <span className={styles.prefix}>{prefix}</span>}
      <input
        {...rest}
        ref={inputRef}
        className={styles.input}
        disabled={disabled}
        aria-invalid={status === 'error' ? 'true' : rest['aria-invalid']}
        value={text}
        onChange={handleChange}
      />
      {allowClear && text !== '' && !disabled && (
        <button type="button" className={styles.clear} aria-label={clearAriaLabel} onClick={clear}>
          ×
        </button>
      )}
      {suffix != null && <span className={styles.suffix}>{suffix}</span>}
    </span>
  );
}
