import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { Button, Radio, Select, Switch, Tag } from '..';
import './setup';

// Every kit control that can be switched off takes no activation from pointer or keyboard.
type Case = { name: string; draw: (spy: () => void) => ReactElement; target: () => HTMLElement };

const cases: Case[] = [
  { name: 'Button disabled', draw: (spy) => <Button disabled onClick={spy}>b</Button>, target: () => screen.getByRole('button') },
  { name: 'Button loading', draw: (spy) => <Button loading onClick={spy}>b</Button>, target: () => screen.getByRole('button') },
  { name: 'Switch disabled', draw: (spy) => <Switch disabled onChange={spy} />, target: () => screen.getByRole('switch') },
  { name: 'Switch loading', draw: (spy) => <Switch loading onChange={spy} />, target: () => screen.getByRole('switch') },
  {
    name: 'Select disabled',
    draw: (spy) => <Select disabled value="a" onChange={spy} options={[{ key: 'a', label: 'A' }]} />,
    target: () => screen.getByRole('combobox'),
  },
  {
    name: 'Radio group disabled',
    draw: (spy) => <Radio disabled defaultValue={1} onChange={spy} options={[{ label: 'x', value: 1 }, { label: 'y', value: 2 }]} />,
    target: () => screen.getByLabelText('x'),
  },
  {
    name: 'Radio option disabled',
    draw: (spy) => <Radio onChange={spy} options={[{ label: 'x', value: 1, disabled: true }]} />,
    target: () => screen.getByLabelText('x'),
  },
  { name: 'Tag disabled', draw: (spy) => <Tag disabled onClick={spy}>t</Tag>, target: () => screen.getByText('t').parentElement! },
];

describe('disabled kit controls', () => {
  it.each(cases)('$name ignores click, Enter, Space and arrows', ({ draw, target }) => {
    const spy = vi.fn();
    render(draw(spy));
    const el = target();
    fireEvent.click(el);
    for (const key of ['Enter', ' ', 'ArrowDown', 'ArrowRight', 'End']) {
      fireEvent.keyDown(el, { key });
      fireEvent.keyUp(el, { key });
    }
    fireEvent.click(el);
    expect(spy).not.toHaveBeenCalled();
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});
