import { useEffect, useState, useSyncExternalStore, type CSSProperties } from 'react';
import { createRoot } from 'react-dom/client';
import { keepReachableAttribute } from '@/kit/modal/reachable';
import { shortText } from '@/core/i18n';

export type NoticeType = 'success' | 'error';

export interface Notice {
  id: string;
  type: NoticeType;
  message: string;
  /** Seconds until the notice leaves by itself. */
  duration: number;
}

export const NOTICE_DURATION: Readonly<Record<NoticeType, number>> = { success: 3, error: 4.5 };
/** The fade takes 0.2 s; the notice is taken out a little after it ends. */
export const NOTICE_LEAVE_MS = 220;

const COLOURS: Readonly<Record<NoticeType, { bg: string; border: string; disc: string; stroke: string }>> = {
  success: { bg: '#f5fae9', border: '#6fba2c', disc: '#d8efc1', stroke: '#5a9e1e' },
  error: { bg: '#fde8e8', border: '#e05a5a', disc: '#f7c8c8', stroke: '#c94444' },
};

type Listener = () => void;

let notices: readonly Notice[] = [];
let counter = 0;
/** The list's distance from the window's top (page pixels). */
const defaultListTop = 24;
let listTop = defaultListTop;
let rootElement: HTMLDivElement | null = null;
const listeners = new Set<Listener>();

function publish(next: readonly Notice[]): void {
  notices = next;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function ensureRoot(): void {
  if (rootElement || typeof document === 'undefined') return;
  rootElement = document.createElement('div');
  rootElement.setAttribute('data-purrbox-notify-root', '');
  // Dialogs leave it reachable: a refusal shown over one is read out.
  rootElement.setAttribute(keepReachableAttribute, '');
  rootElement.setAttribute('style', 'position:fixed;inset:0;pointer-events:none;z-index:2147483646;');
  document.body.appendChild(rootElement);
  createRoot(rootElement).render(<NoticeList />);
}

/** Shows notices in a render root of their own, above everything else of the page. */
export const NoticeCenter = {
  get notices(): readonly Notice[] {
    return notices;
  },
  subscribe,
  raise(type: NoticeType, message: string, duration: number = NOTICE_DURATION[type]): Notice {
    ensureRoot();
    counter += 1;
    const notice: Notice = { id: `purrbox-notify-${Date.now()}-${counter}`, type, message: String(message), duration };
    publish([...notices, notice]);
    return notice;
  },
  remove(id: string): void {
    if (notices.some((n) => n.id === id)) publish(notices.filter((n) => n.id !== id));
  },
  /**
   * Where the list stands: `top` page pixels below the window's top, or (null) 24 px as usual. A
   * page whose notices would cover what they belong to (the cat window's) moves them beside it.
   */
  place(top: number | null): void {
    const next = top === null || !Number.isFinite(top) ? defaultListTop : top;
    if (next === listTop) return;
    listTop = next;
    publish(notices);
  },
  get listTop(): number {
    return listTop;
  },
};

const listStyle: CSSProperties = {
  position: 'fixed',
  left: '50%',
  transform: 'translateX(-50%)',
  display: 'flex',
  flexDirection: 'column',
  gap: 12,
  pointerEvents: 'none',
  maxWidth: 'calc(100vw - 32px)',
  zIndex: 2147483646,
};

function NoticeList() {
  const list = useSyncExternalStore(subscribe, () => notices, () => notices);
  const top = useSyncExternalStore(subscribe, () => listTop, () => listTop);
  return (
    <div style={{ ...listStyle, top }}>
      {list.map((notice) => (
        <NoticeView key={notice.id} notice={notice} />
      ))}
    </div>
  );
}

function NoticeView({ notice }: { notice: Notice }) {
  const [leaving, setLeaving] = useState(false);
  const colours = COLOURS[notice.type];

  useEffect(() => {
    if (leaving) return undefined;
    const timer = window.setTimeout(() => setLeaving(true), notice.duration * 1000);
    return () => window.clearTimeout(timer);
  }, [leaving, notice.duration]);

  useEffect(() => {
    if (!leaving) return undefined;
    const timer = window.setTimeout(() => NoticeCenter.remove(notice.id), NOTICE_LEAVE_MS);
    return () => window.clearTimeout(timer);
  }, [leaving, notice.id]);

  return (
    <output
      data-notice-id={notice.id}
      data-notice-type={notice.type}
      data-leaving={leaving ? '' : undefined}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        width: 360,
        maxWidth: 'calc(100vw - 48px)',
        padding: '14px 16px',
        boxSizing: 'border-box',
        background: colours.bg,
        border: `2px solid ${colours.border}`,
        borderRadius: 18,
        boxShadow: '0 6px 18px rgba(61, 52, 40, 0.14)',
        fontFamily: 'Nunito, "Noto Sans SC", sans-serif',
        color: '#725d42',
        pointerEvents: 'auto',
        opacity: leaving ? 0 : 1,
        transform: leaving ? 'translateY(-12px)' : 'translateY(0)',
        transition: leaving ? 'opacity 0.2s ease, transform 0.2s ease' : undefined,
      }}
    >
      <span
        aria-hidden="true"
        style={{
          width: 32,
          height: 32,
          flexShrink: 0,
          borderRadius: '50%',
          background: colours.disc,
          display: 'inline-flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke={colours.stroke} strokeWidth="3" strokeLinecap="round" strokeLinejoin="round">
          {notice.type === 'success' ? <polyline points="5,12.5 9.5,17 19,7.5" /> : <path d="M6.5 6.5 17.5 17.5M17.5 6.5 6.5 17.5" />}
        </svg>
      </span>
      <span style={{ flex: 1, minWidth: 0, fontSize: 15, fontWeight: 700, lineHeight: 1.4, color: '#794f27', overflowWrap: 'anywhere' }}>
        {shortText(notice.message)}
      </span>
      <button
        type="button"
        aria-label="close"
        onClick={() => setLeaving(true)}
        style={{
          width: 22,
          height: 22,
          flexShrink: 0,
          borderRadius: '50%',
          border: 'none',
          background: 'transparent',
          color: 'rgba(114, 93, 66, 0.55)',
          cursor: 'pointer',
          padding: 0,
          display: 'inline-flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <svg width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round">
          <path d="M2 2 10 10M10 2 2 10" />
        </svg>
      </button>
    </output>
  );
}
