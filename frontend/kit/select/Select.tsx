import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { CSSProperties, KeyboardEvent } from 'react';
import '../theme/theme.css';
import styles from './select.module.css';
import { cx, useKitId } from '../util';

export interface SelectOption {
  key: string;
  label: string;
}

export interface SelectProps {
  options: SelectOption[];
  value?: string;
  onChange?: (key: string) => void;
  placeholder?: string;
  disabled?: boolean;
  'aria-label'?: string;
  'aria-labelledby'?: string;
}

const optionHeight = 44;
const menuPadding = 24;
const gap = 6;
const sideRoom = 200;

/**
 * Where the menu goes, in window coordinates (fixed placement): beside the trigger on its right,
 * or, with no room there, under (or over) it, growing leftwards from its right edge, so that it
 * never covers what stands left of the field (a settings row's label).
 */
export function placeMenu(trigger: DOMRect, optionCount: number, viewport: { width: number; height: number }): CSSProperties {
  const expected = optionCount * optionHeight + menuPadding;
  const place: CSSProperties = { position: 'fixed' };
  const below = viewport.height - trigger.bottom;
  const above = trigger.top;
  if (trigger.right + sideRoom > viewport.width) {
    place.right = viewport.width - trigger.right;
    place.minWidth = trigger.width;
    if (below < expected && above > below) place.bottom = viewport.height - trigger.top + gap;
    else place.top = trigger.bottom + gap;
    return place;
  }
  place.left = trigger.right + gap;

  if (below < expected && above > below) {
    place.bottom = viewport.height - trigger.top + gap;
  } else if (below < expected || above < expected) {
    place.top = trigger.bottom + gap;
  } else {
    place.top = trigger.top + trigger.height / 2;
    place.transform = 'translateY(-50%)';
  }
  return place;
}

const nextFrame = (fn: () => void): (() => void) => {
  if (typeof requestAnimationFrame === 'function') {
    const handle = requestAnimationFrame(fn);
    return () => cancelAnimationFrame(handle);
  }
  const handle = setTimeout(fn, 16);
  return () => clearTimeout(handle);
};

export function Select({
  options,
  value,
  onChange,
  placeholder = '请选择',
  disabled = false,
  'aria-label': ariaLabel,
  'aria-labelledby': ariaLabelledby,
}: SelectProps) {
  const id = useKitId('animal-select-');
  const menuId = `${id}-listbox`;
  const optionId = (key: string) => `${id}-option-${key}`;
  const wrapperRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<CSSProperties | null>(null);
  const [shown, setShown] = useState(false);
  const [current, setCurrent] = useState<number>(-1);

  const chosen = options.find((o) => o.key === value);

  const openMenu = () => {
    const index = options.findIndex((o) => o.key === value);
    setCurrent(index >= 0 ? index : options.length > 0 ? 0 : -1);
    setOpen(true);
  };
  const closeMenu = () => {
    setOpen(false);
    setShown(false);
    setPlacement(null);
    setCurrent(-1);
  };

  // Placed on opening; drawn one frame later.
  useLayoutEffect(() => {
    if (!open || !triggerRef.current) return undefined;
    setPlacement(
      // The box that fixed placement measures from: the window less the page's own scroll bars.
      placeMenu(triggerRef.current.getBoundingClientRect(), options.length, {
        width: document.documentElement.clientWidth || window.innerWidth,
        height: document.documentElement.clientHeight || window.innerHeight,
      }),
    );
    return nextFrame(() => setShown(true));
    // placement is computed once per opening
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  // A press anywhere outside closes it.
  useEffect(() => {
    if (!open) return undefined;
    const onDown = (event: MouseEvent) => {
      if (wrapperRef.current && !wrapperRef.current.contains(event.target as Node)) closeMenu();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  useEffect(() => {
    if (disabled && open) closeMenu();
  }, [disabled, open]);

  const choose = (key: string) => {
    onChange?.(key);
    closeMenu();
    triggerRef.current?.focus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (disabled) return;
    const key = event.key;
    if (!open) {
      if (key === 'Enter' || key === ' ' || key === 'ArrowDown' || key === 'ArrowUp') {
        event.preventDefault();
        openMenu();
      }
      return;
    }
    const count = options.length;
    switch (key) {
      case 'Escape':
        event.preventDefault();
        closeMenu();
        triggerRef.current?.focus();
        return;
      case 'ArrowDown':
        event.preventDefault();
        if (count) setCurrent((c) => (c < 0 ? 0 : (c + 1) % count));
        return;
      case 'ArrowUp':
        event.preventDefault();
        if (count) setCurrent((c) => (c < 0 ? count - 1 : (c - 1 + count) % count));
        return;
      case 'Home':
        event.preventDefault();
        if (count) setCurrent(0);
        return;
      case 'End':
        event.preventDefault();
        if (count) setCurrent(count - 1);
        return;
      case 'Enter':
      case ' ':
        event.preventDefault();
        if (current >= 0 && current < count) choose(options[current].key);
        return;
      default:
    }
  };

  const activeId = open && current >= 0 && current < options.length ? optionId(options[current].key) : undefined;

  return (
    <div ref={wrapperRef} className={cx(styles.wrapper, disabled && styles.disabled)} onKeyDown={onKeyDown}>
      <div
        ref={triggerRef}
        className={cx(styles.trigger, open && styles.open)}
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        aria-activedescendant={activeId}
        aria-disabled={disabled || undefined}
        aria-label={ariaLabel}
        aria-labelledby={ariaLabelledby}
        tabIndex={disabled ? -1 : 0}
        onClick={() => {
          if (disabled) return;
          if (open) closeMenu();
          else openMenu();
        }}
      >
        {chosen ? (
          <span className={styles.value}>{chosen.label}</span>
        ) : (
          <span className={styles.placeholder}>{placeholder}</span>
        )}
        <svg className={styles.arrow} width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" focusable="false">
          <path d="M3 4.5L6 7.5L9 4.5" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" />
        </svg>
      </div>
      {open && shown && placement && (
        <div
          className={styles.dropdown}
          id={menuId}
          role="listbox"
          aria-label={ariaLabel}
          aria-labelledby={ariaLabelledby}
          style={placement}
        >
          {options.map((option, i) => {
            const selected = option.key === value;
            return (
              <div
                key={option.key}
                id={optionId(option.key)}
                className={cx(styles.option, selected && styles.active)}
                role="option"
                aria-selected={selected}
                onMouseEnter={() => setCurrent(i)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => choose(option.key)}
              >
                <span className={styles.optionDot} />
                <span className={styles.optionLabel}>{option.label}</span>
                {selected && <span className={styles.pillBar} aria-hidden="true" />}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
