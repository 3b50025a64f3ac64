import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Radio, Switch } from '..';
import './setup';

const three = [
  { label: 'one', value: 1 },
  { label: 'two', value: 2, disabled: true },
  { label: 'three', value: 3 },
];

describe('Radio', () => {
  it('keeps one tab stop that starts on the chosen option', () => {
    render(<Radio defaultValue={3} options={three} />);
    const tabbable = screen.getAllByRole('radio').map((r) => r.tabIndex);
    expect(tabbable).toEqual([-1, -1, 0]);
  });

  it('puts the tab stop on the first usable option when the first one is disabled', () => {
    render(<Radio options={[{ label: 'off', value: 0, disabled: true }, ...three]} />);
    expect(screen.getAllByRole('radio').map((r) => r.tabIndex)).toEqual([-1, 0, -1, -1]);
  });

  it.each([
    { key: '{ArrowRight}', from: 'one', to: 'three' },
    { key: '{ArrowDown}', from: 'one', to: 'three' },
    { key: '{End}', from: 'one', to: 'three' },
    { key: '{ArrowRight}', from: 'three', to: 'one' },
    { key: '{ArrowLeft}', from: 'one', to: 'three' },
    { key: '{ArrowUp}', from: 'three', to: 'one' },
    { key: '{Home}', from: 'three', to: 'one' },
  ])('$key from $from skips the disabled option and lands on $to', async ({ key, from, to }) => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Radio defaultValue={from === 'one' ? 1 : 3} options={three} onChange={onChange} />);
    screen.getByLabelText(from).focus();
    await user.keyboard(key);
    const target = screen.getByLabelText(to) as HTMLInputElement;
    expect(document.activeElement).toBe(target);
    expect(target.checked).toBe(true);
    expect(target.tabIndex).toBe(0);
    expect(onChange).toHaveBeenLastCalledWith(to === 'one' ? 1 : 3);
  });

  it('reports a click on the option already chosen, and ignores disabled options', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Radio value={1} options={three} onChange={onChange} />);
    await user.click(screen.getByText('one'));
    expect(onChange).toHaveBeenCalledWith(1);
    await user.click(screen.getByText('two'));
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('controlled: shows only what the owner passes', async () => {
    const user = userEvent.setup();
    render(<Radio value={1} options={three} onChange={() => undefined} />);
    await user.click(screen.getByText('three'));
    expect((screen.getByLabelText('one') as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText('three') as HTMLInputElement).checked).toBe(false);
  });

  it('shares one colon-free group name with indexed ids', () => {
    render(<Radio options={three} />);
    const radios = screen.getAllByRole('radio') as HTMLInputElement[];
    const name = radios[0].name;
    expect(name).toMatch(/^animal-radio-[^:]+$/);
    expect(radios.map((r) => r.name)).toEqual([name, name, name]);
    expect(radios.map((r) => r.id)).toEqual([`${name}-0`, `${name}-1`, `${name}-2`]);
  });
});

describe('Switch', () => {
  it('uncontrolled: click, Space and Enter each flip it once', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Switch onChange={onChange} aria-label="s" checkedChildren="开" unCheckedChildren="关" />);
    const sw = screen.getByRole('switch', { name: 's' });
    expect(sw.getAttribute('aria-checked')).toBe('false');
    await user.click(sw);
    expect(sw.getAttribute('aria-checked')).toBe('true');
    expect(sw.textContent).toBe('开');
    await user.keyboard(' ');
    await user.keyboard('{Enter}');
    expect(onChange.mock.calls.map((c) => c[0])).toEqual([true, false, true]);
  });

  it('controlled: reports the new state but shows what the owner passes', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Switch checked={false} onChange={onChange} aria-label="s" />);
    await user.click(screen.getByRole('switch'));
    expect(onChange).toHaveBeenCalledWith(true);
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('false');
  });

  it('while loading is busy and ignores clicks and keys', () => {
    const onChange = vi.fn();
    render(<Switch loading onChange={onChange} aria-label="s" />);
    const sw = screen.getByRole('switch');
    expect(sw.getAttribute('aria-busy')).toBe('true');
    fireEvent.click(sw);
    fireEvent.keyDown(sw, { key: ' ' });
    fireEvent.keyDown(sw, { key: 'Enter' });
    expect(onChange).not.toHaveBeenCalled();
    expect(sw.getAttribute('aria-checked')).toBe('false');
  });
});
