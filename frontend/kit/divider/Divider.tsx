import type { CSSProperties } from 'react';
import '../theme/theme.css';
import styles from './divider.module.css';
import { cx, pick } from '../util';

export type DividerType =
  | 'line-brown'
  | 'line-teal'
  | 'line-white'
  | 'line-yellow'
  | 'wave-yellow'
  | 'dashed-brown'
  | 'dashed-teal'
  | 'dashed-white'
  | 'dashed-yellow';

export interface DividerProps {
  type?: DividerType;
  className?: string;
  style?: CSSProperties;
}

export function Divider({ type = 'line-brown', className, style }: DividerProps) {
  // "line-brown" is the base look and has no class of its own.
  return <div className={cx(styles.divider, type !== 'line-brown' && pick(styles, type), className)} style={style} />;
}
