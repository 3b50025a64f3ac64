import { useId } from 'react';
import { Card, Select, type SelectOption } from '@/kit';
import styles from './frame.module.css';

export interface SelectRowProps {
  label: string;
  value: string;
  options: SelectOption[];
  onChange: (key: string) => void;
}

/** A settings row with a select; a choice is reported even when it is already the value. */
export function SelectRow({ label, value, options, onChange }: SelectRowProps) {
  const labelId = useId();
  return (
    <Card>
      <div className={`${styles.row} ${styles.wrap}`}>
        <div id={labelId} className={styles.label}>
          {label}
        </div>
        <Select value={value} options={options} onChange={onChange} aria-labelledby={labelId} />
      </div>
    </Card>
  );
}
