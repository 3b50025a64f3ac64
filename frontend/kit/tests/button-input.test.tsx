import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { Button, Input } from '..';
import buttonStyles from '../button/button.module.css';
import './setup';

describe('Button', () => {
  it('carries the kit class prefix that the kit-wide rule keys on', () => {
    render(<Button type="primary">OK</Button>);
    expect(screen.getByRole('button').className).toMatch(/^animal-btn-/);
  });

  it('in its loading state ignores click, Enter, Space and form submission but keeps its label', async () => {
    const user = userEvent.setup();
    const onClick = vi.fn();
    const onSubmit = vi.fn((e: { preventDefault: () => void }) => e.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <input aria-label="amount" />
        <Button htmlType="submit" loading icon={<i data-testid="icon" />} onClick={onClick}>
          支付
        </Button>
      </form>,
    );
    const button = screen.getByRole('button', { name: '支付' });
    expect((button as HTMLButtonElement).disabled).toBe(false);
    expect(button.classList.contains(buttonStyles['btn-loading'])).toBe(true);
    expect(screen.queryByTestId('icon')).toBeNull();

    fireEvent.click(button);
    button.focus();
    await user.keyboard('{Enter}');
    await user.keyboard(' ');
    // implicit submission from a field of the form
    await user.click(screen.getByLabelText('amount'));
    await user.keyboard('{Enter}');
    expect(onClick).not.toHaveBeenCalled();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('when not loading, submits its form and calls onClick', async () => {
    const user = userEvent.setup();
    const onClick = vi.fn();
    const onSubmit = vi.fn((e: { preventDefault: () => void }) => e.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button htmlType="submit" onClick={onClick}>
          支付
        </Button>
      </form>,
    );
    await user.click(screen.getByRole('button'));
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it('with an icon and no children renders only the icon box', () => {
    render(<Button icon={<svg data-testid="i" />} aria-label="go" />);
    const button = screen.getByRole('button', { name: 'go' });
    expect(button.children).toHaveLength(1);
    expect(button.firstElementChild?.className).toBe(buttonStyles['btn-icon']);
  });
});

describe('Input', () => {
  it('uncontrolled with allowClear: the clear button appears with text, clears it and reports the empty text', async () => {
    const user = userEvent.setup();
    const seen: string[] = [];
    const onClear = vi.fn();
    render(<Input allowClear onChange={(e) => seen.push(e.target.value)} onClear={onClear} placeholder="名字" />);
    const input = screen.getByPlaceholderText('名字') as HTMLInputElement;
    expect(screen.queryByRole('button', { name: '清除' })).toBeNull();
    await user.type(input, 'ab');
    await user.click(screen.getByRole('button', { name: '清除' }));
    expect(input.value).toBe('');
    expect(seen.at(-1)).toBe('');
    expect(onClear).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: '清除' })).toBeNull();
  });

  it('controlled: an owner that empties on change is emptied; one that ignores onChange keeps its value', async () => {
    const user = userEvent.setup();
    function Owner({ follow }: { follow: boolean }) {
      const [v, setV] = useState('喵喵');
      return <Input allowClear value={v} onChange={(e) => follow && setV(e.target.value)} clearAriaLabel="clear" />;
    }
    const { unmount } = render(<Owner follow />);
    await user.click(screen.getByRole('button', { name: 'clear' }));
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('');
    unmount();

    render(<Owner follow={false} />);
    await user.click(screen.getByRole('button', { name: 'clear' }));
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('喵喵');
    expect(screen.queryByRole('button', { name: 'clear' })).not.toBeNull();
  });

  it('marks an error status as invalid and shows no clear button while disabled', () => {
    render(<Input status="error" allowClear disabled defaultValue="x" />);
    const input = screen.getByRole('textbox');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect((input as HTMLInputElement).disabled).toBe(true);
    expect(screen.queryByRole('button')).toBeNull();
  });
});
