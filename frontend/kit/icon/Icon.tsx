import type { CSSProperties, HTMLAttributes } from 'react';
import '../theme/theme.css';
import styles from './icon.module.css';
import { cx, pick } from '../util';

export const iconNames = [
  'icon-camera',
  'icon-chat',
  'icon-design',
  'icon-diy',
  'icon-shopping',
  'icon-variant',
  'icon-miles',
  'icon-critterpedia',
  'icon-helicopter',
  'icon-map',
] as const;

export type IconName = (typeof iconNames)[number];

export interface IconProps extends HTMLAttributes<HTMLSpanElement> {
  name?: IconName;
  src?: string;
  size?: number;
  bounce?: boolean;
}

export function Icon({ name, src, size = 24, bounce = false, className, style, ...rest }: IconProps) {
  const inline: CSSProperties = { width: size, height: size };
  if (src) inline.backgroundImage = `url(${JSON.stringify(src)})`;
  return (
    <span
      {...rest}
      className={cx(styles.icon, pick(styles, name), bounce && styles['icon-bounce'], className)}
      style={{ ...inline, ...style }}
    />
  );
}
