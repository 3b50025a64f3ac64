import { useEffect, useRef, useState } from 'react';
import type { CSSProperties, KeyboardEvent, ReactNode } from 'react';
import '../theme/theme.css';
import styles from './radio.module.css';
import { cx, pick, useKitId } from '../util';

export interface RadioOption {
  label: ReactNode;
  value: string | number;
  disabled?: boolean;
}

export interface RadioProps {
  value?: string | number;
  defaultValue?: string | number;
  options: RadioOption[];
  size?: 'small' | 'middle' | 'large';
  disabled?: boolean;
  direction?: 'horizontal' | 'vertical';
  onChange?: (value: string | number) => void;
  className?: string;
  style?: CSSProperties;
}

export function Radio({
  value,
  defaultValue,
  options,
  size = 'middle',
  disabled = false,
  direction = 'horizontal',
  onChange,
  className,
  style,
}: RadioProps) {
  const name = useKitId('animal-radio-');
  const controlled = value !== undefined;
  const [ownValue, setOwnValue] = useState(defaultValue);
  const chosen = controlled ? value : ownValue;
  const chosenIndex = options.findIndex((o) => o.value === chosen);
  const [current, setCurrent] = useState(chosenIndex >= 0 ? chosenIndex : 0);
  const inputs = useRef<Array<HTMLInputElement | null>>([]);

  // The tab stop follows the value when it changes.
  useEffect(() => {
    if (chosenIndex >= 0) setCurrent(chosenIndex);
  }, [chosenIndex]);

  const isOff = (i: number) => disabled || !!options[i]?.disabled;

  // A disabled option cannot take focus, so the tab stop then falls to the first usable one;
  // otherwise Tab could never reach the group.
  const firstUsable = options.findIndex((_, i) => !isOff(i));
  const tabStop = isOff(current) ? firstUsable : current;

  const choose = (i: number) => {
    if (isOff(i)) return;
    const option = options[i];
    if (!controlled) setOwnValue(option.value);
    onChange?.(option.value);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const usable = options.map((_, i) => i).filter((i) => !isOff(i));
    const keys = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp', 'Home', 'End'];
    if (!keys.includes(event.key)) return;
    event.preventDefault();
    if (usable.length === 0) return;
    let target: number;
    if (event.key === 'Home') target = usable[0];
    else if (event.key === 'End') target = usable[usable.length - 1];
    else {
      const forward = event.key === 'ArrowRight' || event.key === 'ArrowDown';
      const at = usable.indexOf(current);
      if (at < 0) {
        // The current option is not usable: step from its position among the usable ones.
        const next = forward ? usable.find((i) => i > current) : [...usable].reverse().find((i) => i < current);
        target = next ?? (forward ? usable[0] : usable[usable.length - 1]);
      } else {
        target = usable[(at + (forward ? 1 : -1) + usable.length) % usable.length];
      }
    }
    setCurrent(target);
    choose(target);
    inputs.current[target]?.focus();
  };

  return (
    <div
      role="radiogroup"
      className={cx(styles.radioGroup, pick(styles, direction), disabled && styles.groupDisabled, className)}
      style={style}
      onKeyDown={onKeyDown}
    >
      {options.map((option, i) => {
        const checked = chosen !== undefined && option.value === chosen;
        const off = isOff(i);
        return (
          <label
            key={String(option.value)}
            className={cx(styles.radioItem, pick(styles, size), checked && styles.checked, off && styles.disabled)}
          >
            <span className={styles.cbx}>
              <input
                ref={(el) => {
                  inputs.current[i] = el;
                }}
                type="radio"
                name={name}
                id={`${name}-${i}`}
                value={String(option.value)}
                checked={checked}
                disabled={off}
                tabIndex={i === tabStop ? 0 : -1}
                onFocus={() => {
                  if (!off) setCurrent(i);
                }}
                onClick={() => choose(i)}
                onChange={() => {
                  /* choosing happens on click, which also covers an already chosen option */
                }}
              />
              <span className={styles.splash} aria-hidden="true" />
              <svg className={styles.tick} viewBox="0 0 15 14" width="15" height="14" aria-hidden="true" focusable="false">
                <path d="M2 8.36364L6.23077 12L13 2" />
              </svg>
            </span>
            <span className={styles.label}>{option.label}</span>
          </label>
        );
      })}
    </div>
  );
}
