import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import type { ReactNode } from 'react';
import { Modal, keepReachableAttribute } from '..';
import styles from '../modal/modal.module.css';
import './setup';

function Host({ children, maskClosable, footer = <button>OK</button> }: { children?: ReactNode; maskClosable?: boolean; footer?: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <div data-testid="host">
      <button onClick={() => setOpen(true)}>open</button>
      <Modal open={open} title="标题" onClose={() => setOpen(false)} maskClosable={maskClosable} footer={footer}>
        {children}
      </Modal>
    </div>
  );
}

const flushFocusTimer = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe('Modal', () => {
  it('renders into the body outside the caller, labelled by its title and described by its body', async () => {
    const user = userEvent.setup();
    render(<Host>内容</Host>);
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(screen.getByText('open'));
    const dialog = screen.getByRole('dialog');
    expect(screen.getByTestId('host').contains(dialog)).toBe(false);
    expect(dialog.closest('.animal-cursor')?.parentElement).toBe(document.body);
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.id).toMatch(/^animal-modal-[^:]+$/);
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent).toBe('标题');
    expect(document.getElementById(dialog.getAttribute('aria-describedby')!)?.textContent).toBe('内容');
    expect(dialog.querySelector('clipPath#animal-modal-clip')).not.toBeNull();
  });

  it('moves focus in on the next turn, traps Tab both ways, and gives focus back on close', async () => {
    const user = userEvent.setup();
    render(
      <Host footer={<button>last</button>}>
        <button>first</button>
        <button disabled>skipped</button>
        <button aria-hidden="true">hidden</button>
      </Host>,
    );
    const opener = screen.getByText('open');
    await user.click(opener);
    await flushFocusTimer();
    const first = screen.getByText('first');
    const last = screen.getByText('last');
    expect(document.activeElement).toBe(first);
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(last);
    await user.tab();
    expect(document.activeElement).toBe(first);

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('without focusable content keeps focus on the box', async () => {
    const user = userEvent.setup();
    render(<Host footer={null}>只有文字</Host>);
    await user.click(screen.getByText('open'));
    await flushFocusTimer();
    const dialog = screen.getByRole('dialog');
    expect(document.activeElement).toBe(dialog);
    await user.tab();
    expect(document.activeElement).toBe(dialog);
    // footer null: no footer strip at all
    expect(dialog.querySelector(`.${styles.footer}`)).toBeNull();
  });

  it.each([
    { maskClosable: true, maskCloses: true },
    { maskClosable: false, maskCloses: false },
  ])('maskClosable $maskClosable: mask click closes = $maskCloses, Escape always closes, inner clicks never', async ({ maskClosable, maskCloses }) => {
    const user = userEvent.setup();
    render(<Host maskClosable={maskClosable}>内容</Host>);
    await user.click(screen.getByText('open'));
    await user.click(screen.getByText('内容'));
    expect(screen.queryByRole('dialog')).not.toBeNull();
    const mask = screen.getByRole('dialog').parentElement!;
    fireEvent.click(mask);
    expect(screen.queryByRole('dialog') === null).toBe(maskCloses);
    if (!maskCloses) {
      await user.keyboard('{Escape}');
      expect(screen.queryByRole('dialog')).toBeNull();
    }
  });

  it('locks body scrolling while open and unlocks on close or unmount', async () => {
    const onClose = vi.fn();
    const { rerender, unmount } = render(<Modal open footer={null} onClose={onClose} />);
    expect(document.body.style.overflow).toBe('hidden');
    rerender(<Modal open={false} footer={null} onClose={onClose} />);
    expect(document.body.style.overflow).toBe('');
    rerender(<Modal open footer={null} onClose={onClose} />);
    expect(document.body.style.overflow).toBe('hidden');
    unmount();
    expect(document.body.style.overflow).toBe('');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closing before the focus timer fires does not pull focus into a gone dialog', async () => {
    const outside = document.createElement('button');
    document.body.appendChild(outside);
    outside.focus();
    const { rerender } = render(<Modal open footer={<button>x</button>} />);
    rerender(<Modal open={false} footer={<button>x</button>} />);
    await flushFocusTimer();
    await waitFor(() => expect(document.activeElement).toBe(outside));
    outside.remove();
  });

  it('stacked: only the topmost answers Escape and Tab, scrolling stays locked until the last closes, focus goes back beneath', async () => {
    const user = userEvent.setup();
    function Stacked() {
      const [lower, setLower] = useState(true);
      const [upper, setUpper] = useState(false);
      return (
        <>
          <Modal open={lower} title="下层" onClose={() => setLower(false)} footer={<button onClick={() => setUpper(true)}>open upper</button>}>
            <button>lower field</button>
          </Modal>
          <Modal open={upper} title="上层" onClose={() => setUpper(false)} footer={<button>upper last</button>}>
            <button>upper first</button>
          </Modal>
        </>
      );
    }
    render(<Stacked />);
    await flushFocusTimer();
    const opener = screen.getByText('open upper');
    opener.focus();
    await user.click(opener);
    await flushFocusTimer();
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
    expect(document.activeElement).toBe(screen.getByText('upper first'));
    await user.tab();
    expect(document.activeElement).toBe(screen.getByText('upper last'));
    await user.tab();
    expect(document.activeElement).toBe(screen.getByText('upper first'));

    await user.keyboard('{Escape}');
    expect(screen.queryByText('upper first')).toBeNull();
    expect(screen.getByText('lower field')).toBeTruthy();
    expect(document.body.style.overflow).toBe('hidden');
    expect(document.activeElement).toBe(opener);

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.body.style.overflow).toBe('');
  });

  it('makes the rest of the body inert while open, the dialog beneath too, and gives back only what it took', async () => {
    const user = userEvent.setup();
    const othersInert = document.createElement('div');
    othersInert.setAttribute('inert', '');
    const toasts = document.createElement('div');
    toasts.setAttribute(keepReachableAttribute, '');
    document.body.append(othersInert, toasts);
    function Stacked() {
      const [lower, setLower] = useState(false);
      const [upper, setUpper] = useState(false);
      return (
        <main>
          <button onClick={() => setLower(true)}>open lower</button>
          <Modal open={lower} title="下层" onClose={() => setLower(false)} footer={<button onClick={() => setUpper(true)}>open upper</button>} />
          <Modal open={upper} title="上层" onClose={() => setUpper(false)} footer={<button>upper button</button>} />
        </main>
      );
    }
    const { container } = render(<Stacked />);
    const layer = (title: string) => screen.getByRole('dialog', { name: title }).closest('.animal-cursor')!;
    const inert = () => [...document.body.children].filter((el) => el.hasAttribute('inert'));

    await user.click(screen.getByText('open lower'));
    await flushFocusTimer();
    expect(inert()).toEqual([othersInert, container]);
    expect(layer('下层').hasAttribute('inert')).toBe(false);

    await user.click(screen.getByText('open upper'));
    await flushFocusTimer();
    expect(inert()).toEqual([othersInert, container, layer('下层')]);
    expect(toasts.hasAttribute('inert')).toBe(false);

    await user.keyboard('{Escape}');
    expect(inert()).toEqual([othersInert, container]);
    // The page is given back before the focus, or the opener could not take it.
    await user.keyboard('{Escape}');
    expect(inert()).toEqual([othersInert]);
    expect(document.activeElement).toBe(screen.getByText('open lower'));
    othersInert.remove();
    toasts.remove();
  });
});
