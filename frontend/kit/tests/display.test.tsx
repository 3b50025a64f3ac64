import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Card, Image, Loading, Skeleton, Tag, Title } from '..';
import imageStyles from '../image/image.module.css';
import tagStyles from '../tag/tag.module.css';
import cardStyles from '../card/card.module.css';
import titleStyles from '../title/title.module.css';
import './setup';

describe('Image', () => {
  it('a failed source shows the camera and "图片加载失败" in a frame of the given size; a new source tries again', () => {
    const onError = vi.fn();
    const { container, rerender } = render(<Image src="/a.png" width={120} height={90} onError={onError} />);
    const img = container.querySelector('img')!;
    expect(img.parentElement!.classList.contains(imageStyles.loaded)).toBe(false);
    fireEvent.error(img);
    expect(onError).toHaveBeenCalledTimes(1);
    const failed = screen.getByRole('img', { name: '图片加载失败' });
    expect(failed.textContent).toBe('图片加载失败');
    expect(failed.querySelector('[class*="icon-camera"]')).not.toBeNull();
    expect(failed.classList.contains(imageStyles.error)).toBe(true);
    expect(failed.classList.contains(imageStyles.loaded)).toBe(false);
    expect([failed.style.width, failed.style.height]).toEqual(['120px', '90px']);

    rerender(<Image src="/b.png" width={120} height={90} onError={onError} />);
    const again = container.querySelector('img')!;
    expect(again.getAttribute('src')).toBe('/b.png');
    fireEvent.load(again);
    expect(again.parentElement!.classList.contains(imageStyles.loaded)).toBe(true);
  });

  // A loaded picture's size is known before it is drawn; one far larger than any frame fails
  // rather than being decoded whole (20000 × 20000 is 1.6 GB).
  it.each([
    { size: [320, 320], fails: false },
    { size: [4096, 4096], fails: false },
    { size: [4097, 4096], fails: true },
    { size: [20000, 20000], fails: true },
    { size: [1, 20000000], fails: true },
  ])('a loaded picture of $size pixels fails: $fails', ({ size: [width, height], fails }) => {
    const onLoad = vi.fn();
    const onError = vi.fn();
    const { container } = render(<Image src="/a.png" alt="小橘" width={96} height={96} onLoad={onLoad} onError={onError} />);
    const img = container.querySelector('img')!;
    Object.defineProperties(img, { naturalWidth: { value: width }, naturalHeight: { value: height } });
    fireEvent.load(img);
    expect([onLoad.mock.calls.length, onError.mock.calls.length]).toEqual(fails ? [0, 1] : [1, 0]);
    expect(container.querySelector('img') === null).toBe(fails);
    expect(container.textContent).toBe(fails ? '图片加载失败' : '');
  });

  it('names a failed picture by its alt text, and is neither focusable nor clickable', () => {
    const { container } = render(<Image src="/a.png" alt="小橘" lazy />);
    const img = container.querySelector('img')!;
    expect(img.getAttribute('loading')).toBe('lazy');
    expect(container.querySelector('[tabindex], button, a')).toBeNull();
    fireEvent.error(img);
    expect(screen.getByRole('img', { name: '小橘' })).toBeTruthy();
  });
});

describe('Skeleton', () => {
  it('a paragraph of 7 rows repeats the last default width', () => {
    const { container } = render(<Skeleton variant="paragraph" rows={7} />);
    const widths = Array.from(container.querySelectorAll<HTMLElement>('span')).map((l) => l.style.width);
    expect(widths).toEqual(['100%', '92%', '84%', '76%', '68%', '68%', '68%']);
  });

  it.each([
    { props: { loading: false }, placeholder: true },
    { props: { loading: false, children: <b>ready</b> }, placeholder: false },
    { props: { loading: true, children: <b>ready</b> }, placeholder: true },
  ])('loading $props.loading, children given: $placeholder', ({ props, placeholder }) => {
    const { container } = render(<Skeleton {...props} />);
    expect(container.querySelector('b') === null).toBe(placeholder);
  });

  it.each([
    { variant: 'circle' as const, props: {}, size: ['44px', '44px'] },
    { variant: 'circle' as const, props: { heightValue: 30 }, size: ['30px', '30px'] },
    { variant: 'rect' as const, props: {}, size: ['100%', '120px'] },
    { variant: 'text' as const, props: { width: '60%' }, size: ['60%', '16px'] },
  ])('$variant sizes', ({ variant, props, size }) => {
    const { container } = render(<Skeleton variant={variant} {...props} />);
    const el = container.firstElementChild as HTMLElement;
    expect([el.style.width, el.style.height]).toEqual(size);
    expect(el.getAttribute('aria-hidden')).toBe('true');
  });
});

describe('Tag', () => {
  it('a clickable tag answers click, Enter and Space; its close button does not reach it', async () => {
    const user = userEvent.setup();
    const onClick = vi.fn();
    const onClose = vi.fn();
    render(
      <Tag onClick={onClick} closable onClose={onClose}>
        猫
      </Tag>,
    );
    const tag = screen.getByRole('button', { name: /猫/ });
    expect(tag.tabIndex).toBe(0);
    await user.click(tag);
    tag.focus();
    await user.keyboard('{Enter}');
    await user.keyboard(' ');
    await user.click(screen.getByRole('button', { name: 'close' }));
    expect(onClick).toHaveBeenCalledTimes(3);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('disabled with onClick is a plain span outside the tab order and its close button is disabled', () => {
    const onClick = vi.fn();
    const { container } = render(
      <Tag onClick={onClick} disabled closable>
        猫
      </Tag>,
    );
    const tag = container.firstElementChild as HTMLElement;
    expect(tag.getAttribute('role')).toBeNull();
    expect(tag.hasAttribute('tabindex')).toBe(false);
    expect(tag.classList.contains(tagStyles['is-clickable'])).toBe(false);
    expect((screen.getByRole('button', { name: 'close' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    { variant: 'soft' as const, color: 'default' as const, want: undefined },
    { variant: 'solid' as const, color: 'app-teal' as const, want: 'color-app-teal-solid' },
    { variant: 'dashed' as const, color: 'purple' as const, want: 'color-purple-dashed' },
    { variant: 'soft' as const, color: 'brown' as const, want: 'color-brown-soft' },
  ])('$variant $color gives colour class $want', ({ variant, color, want }) => {
    const { container } = render(<Tag variant={variant} color={color}>x</Tag>);
    const classes = (container.firstElementChild as HTMLElement).className.split(' ');
    const colourClasses = classes.filter((c) => c.startsWith('animal-color-'));
    expect(colourClasses).toEqual(want ? [tagStyles[want]] : []);
  });
});

describe('named colours', () => {
  // A name outside the list gives no colour class and leaves the default look.
  it.each([
    { name: 'Card', el: (c: string) => <Card color={c as never} pattern={c as never} />, base: [cardStyles.card] },
    { name: 'Image', el: (c: string) => <Image src="/x.png" color={c as never} />, base: [imageStyles.image] },
  ])('$name ignores an unknown colour', ({ el, base }) => {
    const { container } = render(el('navy'));
    expect((container.firstElementChild as HTMLElement).className.split(' ')).toEqual(base);
  });

  it('Card with pattern none and colour default has only the base class', () => {
    const { container } = render(<Card pattern="none">x</Card>);
    expect((container.firstElementChild as HTMLElement).className).toBe(cardStyles.card);
  });

  it('Title: large ribbon is 28 px, unknown colour gives no colour class, pieces hidden from assistive technology', () => {
    const { container } = render(
      <Title size="large" color={'navy' as never}>
        设置
      </Title>,
    );
    const ribbon = container.querySelector(`.${titleStyles.ribbon}`) as HTMLElement;
    expect(ribbon.style.fontSize).toBe('28px');
    expect(ribbon.className).toBe(titleStyles.ribbon);
    expect(ribbon.querySelectorAll('[aria-hidden="true"]')).toHaveLength(5);
    expect(ribbon.lastElementChild?.textContent).toBe('设置');
  });
});

describe('Loading', () => {
  it('draws every part the animation addresses', () => {
    const { container } = render(<Loading />);
    const ids = ['whole-island', 'tree', 'leaf1', 'leaf2', 'leaf3', 'leaf4', 'leaf5', 'water-circle1', 'water-circle2', 'tri-wave1', 'tri-wave2', 'sine-wave-group', 'fish-path', 'fish'];
    expect(ids.filter((id) => !container.querySelector(`#${id}`))).toEqual([]);
    expect(container.querySelector('svg.illustration')).not.toBeNull();
  });
});
