// The preference window's sidebar: who is signed in, and one button per section. A press on
// the sidebar itself (not on a button) drags the window.

import type { MouseEvent } from 'react';
import { Button, Icon } from '@/kit';
import { appIconUrl } from '@/core/components';
import { shortText } from '@/core/i18n';
import { useT } from '@/core/i18n/useLanguage';
import { drawIfFits, undrawnStyle } from '@/kit/image/pictureSize';
import type { User } from '@/core/api/types';
import { getCurrentWindow, isInShell } from '@/shell';
import { defaultAvatarUrl } from './avatar';
import { sectionIcons, sections, type SectionId } from './sections';
import styles from './preference.module.css';

export interface SidebarProps {
  /** The signed-in user, when both a token and the user's record are at hand. */
  user: User | undefined;
  activeSection: SectionId;
  onSelect(id: SectionId): void;
}

function startDrag(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0 || !isInShell()) return;
  getCurrentWindow()
    .startDragging()
    .catch(() => {});
}

/** Only a press on the sidebar's own background: its buttons keep their clicks. */
function startDragOnBackground(event: MouseEvent<HTMLElement>): void {
  if (event.target === event.currentTarget) startDrag(event);
}

export function Sidebar({ user, activeSection, onSelect }: SidebarProps) {
  const t = useT();
  const picture = user ? user.avatar || defaultAvatarUrl : appIconUrl;
  const name = user ? shortText(user.full_name || t('unnamed')) : t('guest');
  return (
    <aside className={styles.sidebar} onMouseDown={startDragOnBackground} data-testid="preference-sidebar">
      <div className={styles.user} onMouseDown={startDrag}>
        <img key={picture} className={styles.avatar} src={picture} alt={name} draggable={false} style={undrawnStyle} onLoad={drawIfFits} />
        <div className={styles.name}>{name}</div>
      </div>
      <nav className={styles.nav}>
        {sections.map(({ id, labelKey }) => (
          <Button
            key={id}
            type={id === activeSection ? 'primary' : 'text'}
            block
            className={styles.navButton}
            icon={<Icon name={sectionIcons[id]} size={22} />}
            aria-current={id === activeSection ? 'page' : undefined}
            onClick={() => onSelect(id)}
          >
            {t(labelKey)}
          </Button>
        ))}
      </nav>
    </aside>
  );
}
