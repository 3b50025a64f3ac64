// The body both catalogue sections share: toolbar, guest hint, skeletons, the card grid in its
// scroll container with the footer row, or the dashed empty card. Paging fills a tall window.

import { memo, useCallback, useEffect, useRef, useState } from 'react';
import type { ReactNode, RefObject } from 'react';
import { Card, Input, Skeleton } from '@/kit';
import type { Cat } from '@/core/api';
import type { TextKey } from '@/core/i18n';
import { useT } from '@/core/i18n/useLanguage';
import type { CatList } from '../data';
import styles from './cards.module.css';

/** Within this distance of the bottom the next page loads. */
export const LOAD_MORE_PX = 48;

export interface CatListViewProps {
  list: CatList;
  loggedIn: boolean;
  /** The guest's hint above the default cats. */
  loginHint: TextKey;
  /** After the search box (the backpack's create button). */
  toolbarExtra?: ReactNode;
  /** Kept stable while no card's look changes: the grid is drawn again only when it changes. */
  renderCard(cat: Cat): ReactNode;
}

/** Rows per run of the grid: a new page or a changed card lays out its run, not the whole list. */
const RUN_ROWS = 8;

type RunProps = { cats: Cat[]; renderCard(cat: Cat): ReactNode };
type CardRunProps = RunProps & { last: boolean };
const sameRun = (a: CardRunProps, b: CardRunProps) =>
  a.renderCard === b.renderCard &&
  a.last === b.last &&
  a.cats.length === b.cats.length &&
  a.cats.every((cat, i) => cat === b.cats[i]);

// Every run but the last holds whole rows, so the runs read as one grid. The last one, where
// pages arrive, is always laid out: the next page is asked by where its bottom really is.
const CardRun = memo(function CardRun({ cats, renderCard, last }: CardRunProps) {
  return <div className={last ? styles.grid : `${styles.grid} ${styles.run}`}>{cats.map(renderCard)}</div>;
}, sameRun);

/**
 * The grid's column count, read from the laid-out first run whenever the list's width changes;
 * 0 until then (and where the engine cannot tell sizes): the cards then form one run.
 */
function useColumnCount(scroller: RefObject<HTMLDivElement | null>, shown: boolean): number {
  const [columns, setColumns] = useState(0);
  useEffect(() => {
    const el = scroller.current;
    if (!el || !shown || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      const grid = el.querySelector(`.${styles.grid}`);
      const tracks = grid ? getComputedStyle(grid).gridTemplateColumns.split(' ').filter(Boolean).length : 0;
      setColumns(tracks);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [scroller, shown]);
  return columns;
}

/** The cards; skipped when neither the list nor the card renderer changed (the footer toggling). */
const CardGrid = memo(function CardGrid({ cats, renderCard, columns }: RunProps & { columns: number }) {
  const size = columns > 0 ? columns * RUN_ROWS : cats.length;
  const runs: Cat[][] = [];
  for (let i = 0; i < cats.length; i += size) runs.push(cats.slice(i, i + size));
  return (
    <div className={styles.runs}>
      {runs.map((run, i) => (
        <CardRun key={i} cats={run} renderCard={renderCard} last={i === runs.length - 1} />
      ))}
    </div>
  );
});

const nearBottom = (el: HTMLElement) => el.scrollHeight - el.scrollTop - el.clientHeight <= LOAD_MORE_PX;

/**
 * Loads the next page while the list's bottom is near the container's: after each page, on a
 * scroll, a resize or a new list. After a failed page it waits for the next of those.
 */
function usePageFill(list: CatList, trimmedSearch: string) {
  const scroller = useRef<HTMLDivElement | null>(null);
  const failed = useRef(false);
  const latest = useRef(list);
  latest.current = list;

  const fill = useCallback(() => {
    const el = scroller.current;
    const current = latest.current;
    if (!el || failed.current || !current.hasNextPage || current.loadingMore || !nearBottom(el)) return;
    void current.loadMore().then((outcome) => {
      if (outcome === 'failed') failed.current = true;
    });
  }, []);

  const retry = useCallback(() => {
    failed.current = false;
    fill();
  }, [fill]);

  // A new list or a page more: try again. The end of a fetch (loadingMore false) checks too,
  // unless that fetch failed.
  const count = list.cats.length;
  useEffect(() => {
    failed.current = false;
  }, [count, trimmedSearch]);
  useEffect(fill, [fill, count, trimmedSearch, list.hasNextPage, list.loadingMore, list.loading]);

  useEffect(() => {
    window.addEventListener('resize', retry);
    return () => window.removeEventListener('resize', retry);
  }, [retry]);

  // The cards settle after their first layout (fonts, pictures): a list that turns out shorter
  // than its box asks for the next page then.
  const shown = !list.loading && count > 0;
  useEffect(() => {
    const content = scroller.current?.firstElementChild;
    if (!shown || !content || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => fill());
    observer.observe(content);
    return () => observer.disconnect();
  }, [shown, fill]);

  return { scroller, onScroll: retry };
}

export function CatListView({ list, loggedIn, loginHint, toolbarExtra, renderCard }: CatListViewProps) {
  const t = useT();
  const trimmed = list.search.trim();
  const { scroller, onScroll } = usePageFill(list, trimmed);
  const columns = useColumnCount(scroller, !list.loading && list.cats.length > 0);

  let body: ReactNode;
  if (list.loading) {
    body = (
      <div className={styles.grid} data-testid="cat-skeletons">
        {Array.from({ length: 8 }, (_, i) => (
          <Skeleton key={i} variant="rect" widthValue={200} heightValue={120} />
        ))}
      </div>
    );
  } else if (list.cats.length > 0) {
    body = (
      <div ref={scroller} className={styles.scroller} onScroll={onScroll} data-testid="cat-list">
        <CardGrid cats={list.cats} renderCard={renderCard} columns={columns} />
        {loggedIn && list.hasNextPage ? (
          <div className={styles.footer} data-testid="cat-list-footer">
            {list.loadingMore ? t('loadingMoreCats') : null}
          </div>
        ) : null}
      </div>
    );
  } else {
    // A failed query is not "no cats".
    const text = list.failed ? 'apiErrUnknown' : trimmed !== '' ? 'noSearchResults' : 'emptyBackpack';
    body = (
      <Card type="dashed" data-testid="cat-list-empty">
        {t(text)}
      </Card>
    );
  }

  return (
    <div className={styles.body}>
      <div className={styles.toolbar}>
        <div className={styles.searchBox}>
          <Input
            size="small"
            allowClear
            shadow
            value={list.search}
            placeholder={t('searchCatName')}
            aria-label={t('searchCatName')}
            onChange={(event) => list.setSearch(event.target.value)}
            onClear={() => list.setSearch('')}
          />
        </div>
        {toolbarExtra}
      </div>
      {!loggedIn ? (
        <Card type="dashed" style={{ marginBottom: 12 }}>
          {t(loginHint)}
        </Card>
      ) : null}
      {body}
    </div>
  );
}
