import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { Select } from '..';
import { placeMenu } from '../select/Select';
import './setup';

const options = [
  { key: 'zh', label: '中文' },
  { key: 'en', label: 'English' },
  { key: 'ja', label: '日本語' },
];

const rect = (left: number, top: number, width = 140, height = 40) =>
  ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) }) as DOMRect;

describe('placeMenu', () => {
  // 3 options: expected height 3 * 44 + 24 = 156
  const viewport = { width: 800, height: 600 };
  it.each([
    { name: 'room everywhere: right of the trigger, centred on it', at: rect(100, 280), want: { left: 246, top: 300, transform: 'translateY(-50%)' } },
    // No room on the right: under the trigger, right edges aligned, never over what is left of it.
    { name: 'near the right edge: under the trigger, from its right edge', at: rect(560, 280), want: { right: 100, minWidth: 140, top: 326 } },
    { name: 'near the right edge and the bottom: over the trigger', at: rect(560, 500), want: { right: 100, minWidth: 140, bottom: 106 } },
    { name: 'near the bottom with more room above: opens upwards', at: rect(100, 500), want: { left: 246, bottom: 106 } },
    { name: 'near the top: opens downwards', at: rect(100, 40), want: { left: 246, top: 86 } },
    { name: 'little room below but less above: opens downwards', at: rect(100, 100, 140, 400), want: { left: 246, top: 506 } },
  ])('$name', ({ at, want }) => {
    const got = placeMenu(at, 3, viewport);
    expect(got).toMatchObject({ position: 'fixed', ...want });
    for (const side of ['left', 'right', 'top', 'bottom'] as const) if (!(side in want)) expect(got[side]).toBeUndefined();
  });
});

function Owned({ onChange = () => undefined, disabled = false }: { onChange?: (k: string) => void; disabled?: boolean }) {
  const [value, setValue] = useState<string | undefined>(undefined);
  return (
    <>
      <button>outside</button>
      <Select
        aria-label="语言"
        options={options}
        value={value}
        disabled={disabled}
        onChange={(k) => {
          setValue(k);
          onChange(k);
        }}
      />
    </>
  );
}

const nextFrame = () => act(() => new Promise((r) => requestAnimationFrame(() => r(undefined))));
const trigger = () => screen.getByRole('combobox', { name: '语言' });
const current = () => {
  const id = trigger().getAttribute('aria-activedescendant');
  return id ? document.getElementById(id)?.textContent : null;
};

describe('Select', () => {
  it('shows the placeholder, opens on Enter with the first option current, Enter chooses it and focus stays on the trigger', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Owned onChange={onChange} />);
    expect(trigger().textContent).toContain('请选择');
    trigger().focus();
    fireEvent.keyDown(trigger(), { key: 'Enter' });
    expect(trigger().getAttribute('aria-expanded')).toBe('true');
    // placed first, drawn one frame later
    expect(screen.queryByRole('listbox')).toBeNull();
    await nextFrame();
    expect(screen.getByRole('listbox').id).toBe(trigger().getAttribute('aria-controls'));
    expect(current()).toBe('中文');
    await user.keyboard('{Enter}');
    expect(onChange).toHaveBeenCalledWith('zh');
    expect(trigger().getAttribute('aria-expanded')).toBe('false');
    expect(trigger().getAttribute('aria-activedescendant')).toBeNull();
    expect(document.activeElement).toBe(trigger());
    expect(trigger().textContent).toContain('中文');
  });

  it('moves the current option with wrapping arrows, Home and End, and opens on the chosen key', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Owned onChange={onChange} />);
    trigger().focus();
    await user.keyboard('{ArrowDown}');
    await nextFrame();
    const seen: Array<string | null | undefined> = [];
    for (const key of ['{ArrowUp}', '{ArrowDown}', '{End}', '{ArrowDown}', '{Home}', '{ArrowDown}']) {
      await user.keyboard(key);
      seen.push(current());
    }
    expect(seen).toEqual(['日本語', '中文', '日本語', '中文', '中文', 'English']);
    await user.keyboard(' ');
    expect(onChange).toHaveBeenLastCalledWith('en');
    await user.keyboard('{ArrowUp}');
    await nextFrame();
    expect(current()).toBe('English');
    expect(screen.getByRole('option', { name: 'English' }).getAttribute('aria-selected')).toBe('true');
  });

  it('Escape closes it and focuses the trigger without choosing', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Owned onChange={onChange} />);
    await user.click(trigger());
    await nextFrame();
    await user.keyboard('{Escape}');
    expect(trigger().getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(trigger());
    expect(onChange).not.toHaveBeenCalled();
  });

  it('follows the mouse over rows, chooses on click, and closes on a press outside', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Owned onChange={onChange} />);
    await user.click(trigger());
    await nextFrame();
    await user.hover(screen.getByRole('option', { name: '日本語' }));
    expect(current()).toBe('日本語');
    await user.click(screen.getByRole('option', { name: 'English' }));
    expect(onChange).toHaveBeenCalledWith('en');
    expect(document.activeElement).toBe(trigger());

    await user.click(trigger());
    await nextFrame();
    expect(screen.queryByRole('listbox')).not.toBeNull();
    fireEvent.mouseDown(screen.getByText('outside'));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(trigger().getAttribute('aria-expanded')).toBe('false');
  });

  it('disabled: out of the tab order and deaf to clicks and keys', async () => {
    const user = userEvent.setup();
    render(<Owned disabled />);
    expect(trigger().tabIndex).toBe(-1);
    expect(trigger().getAttribute('aria-disabled')).toBe('true');
    await user.click(trigger());
    fireEvent.keyDown(trigger(), { key: 'Enter' });
    fireEvent.keyDown(trigger(), { key: 'ArrowDown' });
    expect(trigger().getAttribute('aria-expanded')).toBe('false');
  });
});
