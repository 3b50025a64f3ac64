// A cat's pictures, and the gallery over them: clamping, wrapping, caption, dots and keys.

import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Cat } from '@/core/api';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { CatGalleryDialog } from '../CatGalleryDialog';
import { clampIndex, galleryPictures, stepIndex } from '../../common';
import { catRecord } from '../../tests/records';

afterEach(cleanup);

const cat = (over: Partial<Cat> = {}): Cat => catRecord({ name: 'Cocoa', ...over });
const all = { image_url: '/s.png', gif_url: '/w.gif', image_cute_url: '/c.png', gif_cute_url: '/c.gif' };

describe('galleryPictures', () => {
  it.each([
    ['none', cat(), 'zh-CN', []],
    ['a sleep GIF alone is no picture', cat({ gif_sleep_url: '/z.gif' }), 'zh-CN', []],
    ['a still', cat({ image_url: '/s.png' }), 'zh-CN', [['/s.png', '行走']]],
    ['a walk GIF only', cat({ gif_url: '/w.gif' }), 'zh-CN', [['/w.gif', '行走动图']]],
    ['empty and blank fields are skipped', cat({ image_url: '', gif_url: '  ', image_cute_url: '/c.png' }), 'en', [['/c.png', 'Cute']]],
    ['all four in order, English', cat(all), 'en', [['/s.png', 'Walk'], ['/w.gif', 'Walk GIF'], ['/c.png', 'Cute'], ['/c.gif', 'Cute GIF']]],
    ['all four, Chinese for any other language', cat(all), 'fr', [['/s.png', '行走'], ['/w.gif', '行走动图'], ['/c.png', '撒娇'], ['/c.gif', '撒娇动图']]],
  ])('%s', (_name, given, lang, want) => {
    expect(galleryPictures(given, lang).map((p) => [p.src, p.label])).toEqual(want);
  });

  it('no cat, no pictures', () => {
    expect(galleryPictures(null, 'en')).toEqual([]);
  });
});

describe('index clamping and wrapping', () => {
  it.each([
    [0, 3, 0],
    [2, 3, 2],
    [7, 3, 2],
    [-1, 3, 0],
    [5, 0, 0],
    [Number.NaN, 3, 0],
  ])('index %s of %s shows %s', (index, count, want) => {
    expect(clampIndex(index, count)).toBe(want);
  });
  it.each([
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, 1, 2],
    [9, 3, 1, 0],
  ] as const)('from %s of %s a step %s goes to %s', (index, count, step, want) => {
    expect(stepIndex(index, count, step)).toBe(want);
  });
});

describe('CatGalleryDialog', () => {
  function show(given: Cat | null, index: number, lang = 'zh-CN') {
    const onIndexChange = vi.fn();
    const onClose = vi.fn();
    render(
      <LanguageProvider language={lang}>
        <CatGalleryDialog open cat={given} index={index} onIndexChange={onIndexChange} onClose={onClose} />
      </LanguageProvider>,
    );
    return { onIndexChange, onClose };
  }
  const caption = () => screen.getByTestId('gallery-caption').textContent;

  it('a cat without pictures gives no gallery', () => {
    show(cat(), 0);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('one picture: no arrows, dots or counter; the title falls back to the gallery text', () => {
    show(cat({ name: '', gif_url: '/w.gif' }), 0);
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(caption()).toBe('行走动图');
    expect(screen.queryByRole('button', { name: 'prev' })).toBeNull();
    expect(screen.queryByRole('button', { name: '行走动图' })).toBeNull();
    expect(screen.getByText('形象图片')).toBeTruthy();
  });

  it('an index beyond the last shows the last; the strip is shifted to it', () => {
    show(cat({ image_url: '/s.png', gif_url: '/w.gif', image_cute_url: '/c.png' }), 9);
    expect(caption()).toBe('撒娇 · 3/3');
    const strip = screen.getByTestId('gallery-strip');
    expect(strip.style.width).toBe('300%');
    expect(strip.style.transform).toMatch(/translateX\(-66\.6+\d*%\)/);
  });

  it('arrows, keys and dots wrap round; the caption of the second ends " · 2/3"', () => {
    const three = cat({ image_url: '/s.png', gif_url: '/w.gif', image_cute_url: '/c.png' });
    const last = show(three, 2);
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    fireEvent.click(screen.getByRole('button', { name: 'next' }));
    expect(last.onIndexChange.mock.calls).toEqual([[0], [0]]);
    cleanup();
    const first = show(three, 0);
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    fireEvent.click(screen.getByRole('button', { name: 'prev' }));
    fireEvent.click(screen.getByRole('button', { name: '行走动图' }));
    expect(first.onIndexChange.mock.calls).toEqual([[2], [2], [1]]);
    cleanup();
    show(three, 1, 'en');
    expect(caption()).toBe('Walk GIF · 2/3');
  });

  it('the footer button and Escape close', () => {
    const { onClose } = show(cat({ image_url: '/s.png' }), 0);
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
