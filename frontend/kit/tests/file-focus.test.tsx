import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { FilePicker, Switch, focusWithMark } from '..';
import { splitFileName } from '../filepicker/FilePicker';
import './setup';

describe('FilePicker', () => {
  it('is the hidden input, named by its field and its button, and reports the chosen file', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(
      <>
        <span id="field">Reference photo</span>
        <FilePicker aria-labelledby="field" buttonText="Choose photo" emptyText="No photo chosen" accept="image/png" onChange={onChange} />
      </>,
    );
    const input = screen.getByLabelText('Reference photo Choose photo') as HTMLInputElement;
    expect(input.type).toBe('file');
    expect(input.accept).toBe('image/png');
    expect(input.getAttribute('aria-describedby') && document.getElementById(input.getAttribute('aria-describedby')!)?.textContent).toBe('No photo chosen');
    await user.upload(input, new File(['x'], 'cat.png', { type: 'image/png' }));
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a-very-long-name.png', 'a-very-long-name', '.png'],
    ['photo.jpeg', 'photo', '.jpeg'],
    ['.hidden', '.hidden', ''],
    ['no-extension', 'no-extension', ''],
    ['archive.not-an-extension', 'archive.not-an-extension', ''],
  ])('splits %s into the stem %s, the part shortened, and the extension %s, kept', (name, stem, extension) => {
    expect(splitFileName(name)).toEqual([stem, extension]);
    render(<FilePicker buttonText="Choose" emptyText="none" fileName={name} />);
    expect(screen.getByTitle(name).textContent).toBe(name);
  });

  it('a disabled picker takes no file', () => {
    render(<FilePicker buttonText="Choose" emptyText="none" disabled />);
    expect((screen.getByLabelText('Choose') as HTMLInputElement).disabled).toBe(true);
  });
});

describe('focusWithMark', () => {
  it.each([
    ['a press of the pointer', (_other: HTMLElement) => fireEvent.pointerDown(document.body)],
    ['focus elsewhere', (other: HTMLElement) => other.focus()],
  ])('focuses and marks the control until %s', (_, end) => {
    render(
      <>
        <Switch aria-label="meant" />
        <Switch aria-label="other" />
      </>,
    );
    const [meant, other] = screen.getAllByRole('switch');
    focusWithMark(meant);
    expect(document.activeElement).toBe(meant);
    expect(meant.hasAttribute('data-focus-mark')).toBe(true);
    // Focus coming back to it again keeps the mark.
    meant.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    expect(meant.hasAttribute('data-focus-mark')).toBe(true);
    end(other);
    expect(meant.hasAttribute('data-focus-mark')).toBe(false);
  });
});
