import { useEffect, useRef, useState } from 'react';
import type { CSSProperties, ImgHTMLAttributes, SyntheticEvent } from 'react';
import '../theme/theme.css';
import styles from './image.module.css';
import { cx, pick } from '../util';
import { Icon } from '../icon/Icon';
import { pictureFits } from './pictureSize';
import { drawnCopy, keptCopy } from './drawnCopy';
import type { DrawnCopy } from './drawnCopy';
import { useInView } from './useInView';
import type { NamedColor } from '../colors';

export interface ImageProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'width' | 'height' | 'color' | 'onLoad' | 'onError'> {
  src?: string;
  alt?: string;
  width?: number | string;
  height?: number | string;
  color?: 'white' | 'default' | NamedColor;
  lazy?: boolean;
  /**
   * Kept only as a copy at the size it is drawn (for the many small pictures of a list): decoded
   * once it comes near the view, a few at a time, the whole picture then let go; drawn only while
   * near the view. `onLoad` and `onError` then get no event.
   */
  thumbnail?: boolean;
  className?: string;
  style?: CSSProperties;
  onLoad?(event?: SyntheticEvent<HTMLImageElement>): void;
  onError?(event?: SyntheticEvent<HTMLImageElement>): void;
}

const failedText = '图片加载失败';

export function Image({
  src,
  alt = '',
  width,
  height,
  color = 'white',
  lazy = false,
  thumbnail = false,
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

  if (thumbnail) {
    return (
      <span className={frameClasses()} style={frameStyle}>
        <DrawnPicture
          key={src}
          src={src}
          alt={alt}
          onDrawn={() => {
            setState({ src, loaded: true, failed: false });
            onLoad?.();
          }}
          onFailed={() => {
            setState({ src, loaded: true, failed: true });
            onError?.();
          }}
        />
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

interface DrawnPictureProps {
  src?: string;
  alt: string;
  onDrawn(): void;
  onFailed(): void;
}

/** The device pixels a canvas covers on screen (0 × 0 before layout). */
function devicePixels(canvas: HTMLCanvasElement) {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  return { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
}

function paint(canvas: HTMLCanvasElement, copy: DrawnCopy) {
  canvas.width = copy.width;
  canvas.height = copy.height;
  canvas.getContext('2d')?.drawImage(copy, 0, 0);
}

/** A thumbnail's canvas: painted from the picture's drawn copy while near the view, emptied when not. */
function DrawnPicture({ src, alt, onDrawn, onFailed }: DrawnPictureProps) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const inView = useInView(canvas);
  const callbacks = useRef({ onDrawn, onFailed });
  callbacks.current = { onDrawn, onFailed };
  const drawn = useRef(false);

  useEffect(() => {
    const el = canvas.current;
    if (!el || !src) return;
    if (!inView) {
      // Out of sight: the copy stays kept, the canvas gives its pixels back.
      el.width = 0;
      el.height = 0;
      return;
    }
    const { width, height } = devicePixels(el);
    if (width <= 0 || height <= 0) return;
    const kept = keptCopy(src, width, height);
    if (kept) {
      paint(el, kept);
      if (!drawn.current) callbacks.current.onDrawn();
      drawn.current = true;
      return;
    }
    const abort = new AbortController();
    drawnCopy(src, width, height, abort.signal).then(
      (copy) => {
        if (abort.signal.aborted) return;
        paint(el, copy);
        if (!drawn.current) callbacks.current.onDrawn();
        drawn.current = true;
      },
      (error: unknown) => {
        if (!abort.signal.aborted && !(error instanceof DOMException && error.name === 'AbortError')) callbacks.current.onFailed();
      },
    );
    return () => abort.abort();
  }, [src, inView]);

  return <canvas ref={canvas} className={styles.img} role="img" aria-label={alt} width={0} height={0} />;
}
