import { useEffect, useRef } from 'react';
import type { CSSProperties } from 'react';
import { gsap } from 'gsap';
import { MotionPathPlugin } from 'gsap/MotionPathPlugin';
import { SlowMo } from 'gsap/EasePack';
import '../theme/theme.css';
import styles from './loading.module.css';
import { cx } from '../util';
import { LoadingScene } from './LoadingScene';

export interface LoadingProps {
  className?: string;
  style?: CSSProperties;
}

type Tween = { kill: () => void };

const loop = { ease: 'sine.inOut', yoyo: true, repeat: -1 } as const;

/** Starts the scene's endless motions inside `root`; returns the tweens so they can be stopped. */
export function animateScene(root: Element): Tween[] {
  // Transform origins and the fish's path need SVG geometry; a page without layout keeps the
  // still picture.
  const scene = root.querySelector('svg');
  if (!scene || typeof (scene as SVGGraphicsElement).getBBox !== 'function') return [];
  // The fish's ease ("slow") lives in the ease pack.
  gsap.registerPlugin(MotionPathPlugin, SlowMo);
  const q = (id: string) => root.querySelector(`#${id}`);
  const all = (sel: string) => Array.from(root.querySelectorAll(sel));
  const tweens: Tween[] = [];
  const add = (t: Tween | null | undefined) => {
    if (t) tweens.push(t);
  };
  const has = (el: Element | null): el is Element => el !== null;

  const island = q('whole-island');
  if (has(island)) add(gsap.to(island, { y: -15, rotation: 1, transformOrigin: '50% 100%', duration: 1, ...loop }));
  const tree = q('tree');
  if (has(tree)) add(gsap.fromTo(tree, { rotation: -6 }, { rotation: 5, transformOrigin: '50% 100%', duration: 2, ...loop }));

  const leaf = (n: number) => q(`leaf${n}`);
  const l1 = leaf(1);
  if (has(l1)) add(gsap.to(l1, { y: -3, transformOrigin: '100% 50%', duration: 1, ...loop }));
  const l2 = leaf(2);
  if (has(l2)) add(gsap.fromTo(l2, { rotation: 3 }, { rotation: -4, x: -3, y: -3, transformOrigin: '100% 100%', duration: 1, ...loop }));
  const l3 = leaf(3);
  if (has(l3)) add(gsap.to(l3, { rotation: -6, transformOrigin: '50% 100%', duration: 1, ...loop }));
  const l4 = leaf(4);
  if (has(l4)) add(gsap.to(l4, { rotation: -6, y: -3, transformOrigin: '0% 100%', duration: 1, ...loop }));
  const l5 = leaf(5);
  if (has(l5)) add(gsap.to(l5, { y: -3, transformOrigin: '0% 0%', duration: 1, ...loop }));

  const c1 = q('water-circle1');
  if (has(c1)) add(gsap.to(c1, { scaleX: 1.2, transformOrigin: '50% 50%', duration: 1, ...loop }));
  const c2 = q('water-circle2');
  if (has(c2)) add(gsap.to(c2, { scaleX: 0.8, transformOrigin: '50% 50%', duration: 1, ...loop }).totalTime(0.5));

  const t1 = q('tri-wave1');
  if (has(t1)) add(gsap.fromTo(t1, { x: -60 }, { x: 20, duration: 6, ease: 'none', repeat: -1 }));
  const t2 = q('tri-wave2');
  if (has(t2)) add(gsap.fromTo(t2, { x: -10 }, { x: 50, duration: 6, ease: 'none', repeat: -1 }));
  const triangles = all('#tri-wave1 > *, #tri-wave2 > *');
  if (triangles.length)
    add(gsap.fromTo(triangles, { scaleY: 0 }, { scaleY: 1, transformOrigin: '50% 100%', duration: 1, yoyo: true, repeat: -1 }));

  const sineParts = all('#sine-wave-group > *');
  if (sineParts.length) {
    add(gsap.fromTo(sineParts, { x: 0 }, { x: 75, duration: 2, ease: 'none', repeat: -1 }));
    add(gsap.fromTo(sineParts, { scaleY: 0.8 }, { scaleY: 1.2, transformOrigin: '50% 100%', duration: 1, ...loop }));
  }

  const fishPath = q('fish-path');
  const fish = q('fish');
  if (has(fishPath)) gsap.set(fishPath, { scale: 1.3, transformOrigin: '0% 100%' });
  if (has(fishPath) && has(fish))
    add(
      gsap.to(fish, {
        motionPath: { path: fishPath as SVGPathElement, align: fishPath as SVGPathElement, alignOrigin: [0.5, 0.5], autoRotate: true, start: 0, end: 1 },
        duration: 3,
        ease: 'slow(0.3, 0.7, false)',
        repeat: -1,
        repeatDelay: 4,
        immediateRender: true,
      }),
    );
  return tweens;
}

export function Loading({ className, style }: LoadingProps) {
  const containerRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const root = containerRef.current;
    if (!root) return undefined;
    let tweens: Tween[] = [];
    try {
      tweens = animateScene(root);
    } catch {
      // A page without layout (no SVG geometry) still shows the still picture.
    }
    return () => tweens.forEach((t) => t.kill());
  }, []);

  return (
    <div className={styles.wrapper}>
      <div ref={containerRef} className={cx(styles.container, className)} style={style}>
        <LoadingScene />
      </div>
    </div>
  );
}
