import { useState } from 'react';
import type { CSSProperties, ImgHTMLAttributes, SyntheticEvent } from 'react';
import '../theme/theme.css';
import styles from './image.module.css';
import { cx, pick } from '../util';
import { Icon } from '../icon/Icon';
import { pictureFits } from './pictureSize';
import type { NamedColor } from '../colors';

export interface ImageProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'width' | 'height' | 'color'> {
  src?: string;
  alt?: string;
  width?: number | string;
  height?: number | string;
  color?: 'white' | 'default' | NamedColor;
  lazy?: boolean;
  className?: string;
  style?: CSSProperties;
}

const failedText = '图片加载失败';

export function Image({
  src,
  alt = '',
  width,
  height,
  color = 'white',
  lazy = false,
  className,
  style,
  onLoad,
  onError,
  ...rest
}: ImageProps) {
  const [state, setState] = useState({ src, loaded: false, failed: false });
  // A new source starts over.
  let { loaded, failed } = state;
  if (state.src !== src) {
    loaded = false;
    failed = false;
    setState({ src, loaded, failed });
  }

  const frameClasses = (extra?: string, withLoaded = true) =>
    cx(styles.image, color !== 'white' && pick(styles, `image-${color}`), withLoaded && loaded && styles.loaded, extra, className);
  const frameStyle: CSSProperties = { width, height, ...style };

  if (failed) {
    return (
      <span role="img" aria-label={alt || failedText} className={frameClasses(styles.error, false)} style={frameStyle}>
        <Icon name="icon-camera" size={32} />
        <span>{failedText}</span>
      </span>
    );
  }

  const handleLoad = (event: SyntheticEvent<HTMLImageElement>) => {
    // Hidden until now, so not decoded yet: one far larger than any frame fails instead.
    const { naturalWidth, naturalHeight } = event.currentTarget;
    if (!pictureFits(naturalWidth, naturalHeight)) {
      handleError(event);
      return;
    }
    setState({ src, loaded: true, failed: false });
    onLoad?.(event);
  };
  const handleError = (event: SyntheticEvent<HTMLImageElement>) => {
    setState({ src, loaded: true, failed: true });
    onError?.(event);
  };

  return (
    <span className={frameClasses()} style={frameStyle}>
      <img
        {...rest}
        className={styles.img}
        src={src}
        alt={alt}
        loading={lazy ? 'lazy' : rest.loading}
        onLoad={handleLoad}
        onError={handleError}
      />
    </span>
  );
}
