import type { ChangeEvent, Ref } from 'react';
import '../theme/theme.css';
import buttonStyles from '../button/button.module.css';
import styles from './filepicker.module.css';
import { cx, useKitId } from '../util';

export interface FilePickerProps {
  /** The button's text. */
  buttonText: string;
  /** The chosen file's name, shown beside the button and shortened with "…" when too long. */
  fileName?: string | null;
  /** Shown in the file name's place while none is chosen. */
  emptyText: string;
  accept?: string;
  disabled?: boolean;
  onChange?: (event: ChangeEvent<HTMLInputElement>) => void;
  ref?: Ref<HTMLInputElement>;
  /** Ids of what names the picker ahead of its button's text (a field's label). */
  'aria-labelledby'?: string;
  className?: string;
}

/** A name's stem and its short extension, so that shortening keeps the kind of file in view. */
export function splitFileName(name: string): [stem: string, extension: string] {
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || name.length - dot > 6) return [name, ''];
  return [name.slice(0, dot), name.slice(dot)];
}

/**
 * A file picker drawn as a kit button with the chosen file's name beside it. The engine's own
 * file input keeps a width of its own that no dialog can hold; it stays in the page, visually
 * hidden, for the keyboard, assistive technology and the form, and its label is the button.
 */
export function FilePicker({
  buttonText,
  fileName,
  emptyText,
  accept,
  disabled = false,
  onChange,
  ref,
  'aria-labelledby': labelledBy,
  className,
}: FilePickerProps) {
  const id = useKitId('animal-file-');
  const [stem, extension] = fileName ? splitFileName(fileName) : [emptyText, ''];
  return (
    <div className={cx(styles.picker, className)}>
      <input
        ref={ref}
        id={id}
        type="file"
        className={styles.input}
        accept={accept}
        disabled={disabled}
        aria-labelledby={labelledBy ? `${labelledBy} ${id}-button` : undefined}
        aria-describedby={`${id}-name`}
        onChange={onChange}
      />
      <label
        id={`${id}-button`}
        htmlFor={id}
        className={cx(buttonStyles.btn, buttonStyles['btn-default'], buttonStyles['btn-small'], styles.button)}
      >
        {buttonText}
      </label>
      <span id={`${id}-name`} className={cx(styles.name, !fileName && styles.empty)} title={fileName ?? undefined}>
        <span className={styles.stem}>{stem}</span>
        {extension && <span className={styles.extension}>{extension}</span>}
      </span>
    </div>
  );
}
