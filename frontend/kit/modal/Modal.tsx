import { useLayoutEffect, useRef } from 'react';
import type { CSSProperties, MouseEvent, ReactNode } from 'react';
import { createPortal } from 'react-dom';
import '../theme/theme.css';
import styles from './modal.module.css';
import { cx, useKitId } from '../util';
import { Cursor } from '../cursor/Cursor';
import { focusableIn } from './focusable';
import { keepReachableAttribute } from './reachable';

export interface ModalProps {
  open: boolean;
  title?: ReactNode;
  width?: number;
  maskClosable?: boolean;
  footer: ReactNode;
  onClose?: () => void;
  children?: ReactNode;
  className?: string;
  maskStyle?: CSSProperties;
}

// Open modals, oldest first. Only the topmost answers Escape and Tab, and the body stays
// unscrollable until the last one closes: a shop opened over a dialog must not close both.
interface OpenModal {
  token: object;
  box: () => HTMLElement | null;
}
const openStack: OpenModal[] = [];
let bodyOverflowBefore = '';

// What this module made inert, so that closing gives back exactly that and nothing set by others.
const madeInert = new Set<Element>();

/** Everything in the body but the topmost dialog's layer (and what asks to stay) is inert. */
function updateInert() {
  const top = openStack[openStack.length - 1];
  let layer: Element | null = top?.box() ?? null;
  while (layer && layer.parentElement !== document.body) layer = layer.parentElement;
  const wanted = new Set<Element>();
  if (layer) {
    for (const child of Array.from(document.body.children)) {
      if (child === layer || child.hasAttribute(keepReachableAttribute)) continue;
      if (child.hasAttribute('inert') && !madeInert.has(child)) continue;
      wanted.add(child);
    }
  }
  for (const el of [...madeInert]) {
    if (wanted.has(el)) continue;
    el.removeAttribute('inert');
    madeInert.delete(el);
  }
  for (const el of wanted) {
    if (madeInert.has(el)) continue;
    el.setAttribute('inert', '');
    madeInert.add(el);
  }
}

function pushModal(entry: OpenModal) {
  if (openStack.length === 0) bodyOverflowBefore = document.body.style.overflow;
  openStack.push(entry);
  document.body.style.overflow = 'hidden';
  updateInert();
}

function popModal(token: object) {
  const at = openStack.findIndex((entry) => entry.token === token);
  if (at >= 0) openStack.splice(at, 1);
  if (openStack.length === 0) document.body.style.overflow = bodyOverflowBefore;
  updateInert();
}

const isTopmost = (token: object) => openStack[openStack.length - 1]?.token === token;

const clipOutline =
  'M0.501,0.005 L0.501,0.005 L0.523,0.005 L0.549,0.006 C0.704,0.01,0.796,0.017,0.825,0.027 L0.827,0.028 C0.872,0.045,0.939,0.044,0.978,0.17 C1,0.254,1,0.365,0.99,0.505 L0.988,0.513 C0.979,0.558,0.971,0.598,0.965,0.633 C0.956,0.689,0.979,0.77,0.964,0.865 C0.953,0.928,0.921,0.966,0.869,0.979 C0.821,0.986,0.773,0.992,0.726,0.995 L0.712,0.996 L0.694,0.997 C0.648,1,0.586,1,0.507,1 L0.501,1 L0.464,1 C0.385,1,0.325,0.998,0.283,0.995 C0.234,0.992,0.184,0.987,0.133,0.979 C0.081,0.966,0.05,0.928,0.039,0.865 C0.023,0.77,0.047,0.689,0.037,0.633 C0.031,0.595,0.023,0.552,0.013,0.505 C-0.006,0.365,-0.002,0.254,0.024,0.17 C0.064,0.045,0.13,0.045,0.174,0.028 L0.175,0.028 C0.204,0.017,0.303,0.009,0.474,0.005 L0.501,0.005';

export function Modal({
  open,
  title,
  width = 520,
  maskClosable = true,
  footer,
  onClose,
  children,
  className,
  maskStyle,
}: ModalProps) {
  const id = useKitId('animal-modal-');
  const boxRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  // Before the dialog is first painted: the page behind it is never reachable while it shows.
  useLayoutEffect(() => {
    if (!open) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const token = {};
    pushModal({ token, box: () => boxRef.current });

    const focusTimer = window.setTimeout(() => {
      const box = boxRef.current;
      if (!box) return;
      // The body stays at its top: in a small window a scrolled body would hide what the
      // dialog asks before its first choice.
      (focusableIn(box)[0] ?? box).focus({ preventScroll: true });
    }, 0);

    const onKeyDown = (event: KeyboardEvent) => {
      if (!isTopmost(token)) return;
      const box = boxRef.current;
      if (event.key === 'Escape') {
        onCloseRef.current?.();
        return;
      }
      if (event.key !== 'Tab' || !box) return;
      const items = focusableIn(box);
      if (items.length === 0) {
        event.preventDefault();
        box.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      const outside = !active || !box.contains(active);
      if (event.shiftKey && (active === first || outside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || outside)) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);

    return () => {
      window.clearTimeout(focusTimer);
      document.removeEventListener('keydown', onKeyDown);
      // The page is given back before the focus, which an inert element would refuse.
      popModal(token);
      // Back to what had focus before: the dialog beneath when this one was stacked on it.
      if (previous?.isConnected) previous.focus();
    };
  }, [open]);

  if (!open) return null;

  const titleId = `${id}-title`;
  const bodyId = `${id}-body`;
  const onMaskClick = () => {
    if (maskClosable) onCloseRef.current?.();
  };
  const stop = (event: MouseEvent) => event.stopPropagation();

  return createPortal(
    <Cursor>
      <div className={styles.mask} style={maskStyle} onClick={onMaskClick}>
        <div
          ref={boxRef}
          id={id}
          className={cx(styles.modal, className)}
          style={{ width }}
          role="dialog"
          aria-modal="true"
          aria-labelledby={title != null ? titleId : undefined}
          aria-describedby={bodyId}
          tabIndex={-1}
          onClick={stop}
        >
          <svg className={styles.clipDefs} width="0" height="0" aria-hidden="true" focusable="false">
            <defs>
              <clipPath id="animal-modal-clip" clipPathUnits="objectBoundingBox">
                <path d={clipOutline} />
              </clipPath>
            </defs>
          </svg>
          <div className={styles.modalClipped}>
            {title != null && (
              <div className={styles.header}>
                <div className={styles.title} id={titleId}>
                  {title}
                </div>
              </div>
            )}
            <div className={styles.body} id={bodyId}>
              {children}
            </div>
            {footer !== null && <div className={styles.footer}>{footer}</div>}
          </div>
        </div>
      </div>
    </Cursor>,
    document.body,
  );
}
