import { useEffect, useId, useRef } from 'react';
import { Card, Switch, focusWithMark } from '@/kit';
import styles from './frame.module.css';

export interface SwitchRowProps {
  label: string;
  hint: string;
  /** A second line under the hint, about this desktop. */
  note?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Changed to bring the row into view and focus its switch, marked so that the eye finds it. */
  reveal?: number;
}

/** A settings row with a switch. It shows `checked` and reports clicks; the caller keeps the value. */
export function SwitchRow({ label, hint, note, checked, onChange, reveal }: SwitchRowProps) {
  const labelId = useId();
  const rowRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const row = rowRef.current;
    if (reveal === undefined || !row) return undefined;
    // The whole card, not only its text.
    (row.parentElement ?? row).scrollIntoView({ block: 'nearest' });
    const control = row.querySelector<HTMLElement>('[role="switch"]');
    return control ? focusWithMark(control) : undefined;
  }, [reveal]);
  return (
    <Card>
      <div ref={rowRef} className={styles.row}>
        <div>
          <div id={labelId} className={styles.label}>
            {label}
          </div>
          <div className={styles.hint}>{hint}</div>
          {note && (
            <div className={`${styles.hint} ${styles.note}`}>
              {note}
            </div>
          )}
        </div>
        <Switch checked={checked} onChange={onChange} aria-labelledby={labelId} />
      </div>
    </Card>
  );
}
