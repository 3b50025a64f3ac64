import { useId } from 'react';
import { Card, Switch } from '@/kit';
import styles from './frame.module.css';

export interface SwitchRowProps {
  label: string;
  hint: string;
  /** A second line under the hint, about this desktop. */
  note?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

/** A settings row with a switch. It shows `checked` and reports clicks; the caller keeps the value. */
export function SwitchRow({ label, hint, note, checked, onChange }: SwitchRowProps) {
  const labelId = useId();
  return (
    <Card>
      <div className={styles.row}>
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
