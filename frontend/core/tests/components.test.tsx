import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { ConsoleButton, FieldError, PasswordField, SpendText } from '@/core/components';
import { LanguageProvider } from '@/core/i18n/useLanguage';

afterEach(cleanup);

describe('ConsoleButton', () => {
  it('a later class of the same kind wins: "h-12" replaces the size\'s "h-9"', () => {
    render(<ConsoleButton className="h-12">Go</ConsoleButton>);
    const button = screen.getByRole('button', { name: 'Go' });
    expect(button.dataset.slot).toBe('button');
    expect(button.className.split(' ')).toContain('h-12');
    expect(button.className.split(' ')).not.toContain('h-9');
  });

  it('with asChild it styles its one child in place of a button', () => {
    render(
      <ConsoleButton asChild variant="outline" size="sm">
        <a href="/x">Link</a>
      </ConsoleButton>,
    );
    const link = screen.getByRole('link', { name: 'Link' });
    expect(screen.queryByRole('button')).toBeNull();
    expect(link.dataset.slot).toBe('button');
    expect(link.className).toMatch(/\bborder\b.*\bh-8\b/);
  });
});

describe('FieldError', () => {
  it.each([[''], [undefined], [null]])('with %s draws nothing at all', (message) => {
    const { container } = render(<FieldError message={message} />);
    expect(container.childNodes).toHaveLength(0);
  });
});

describe('PasswordField', () => {
  function Owner() {
    const [value, setValue] = useState('');
    return <PasswordField value={value} onChange={setValue} testId="pw" placeholder="密码" />;
  }

  it('flips between hidden and shown and keeps what was typed', () => {
    render(<Owner />);
    const input = screen.getByTestId('pw') as HTMLInputElement;
    expect(input.type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: '显示' }));
    expect(input.type).toBe('text');
    fireEvent.change(input, { target: { value: 'secret-1' } });
    fireEvent.click(screen.getByRole('button', { name: '隐藏' }));
    expect(input.type).toBe('password');
    expect(screen.getByRole('button', { name: '显示' })).toBeTruthy();
    expect(input.value).toBe('secret-1');
  });
});

describe('SpendText', () => {
  it.each([
    ['zh-CN', 'confirmCuteGifSpend', '确认花费 ', ' 积分解锁撒娇？（先生成动作静图，再生成动图）'],
    ['en', 'confirmCuteGifSpend', 'Spend ', ' credits to unlock cute? (action still first, then GIF)'],
    ['en', 'confirmDesktopGifSpend', undefined, undefined],
  ] as const)('in %s draws %s with the cost in bold where the marker stood', (language, textKey, before, after) => {
    const { container } = render(
      <LanguageProvider language={language}>
        <SpendText textKey={textKey} cost={30} />
      </LanguageProvider>,
    );
    const sentence = container.querySelector('p')!;
    expect(sentence.querySelector('b')?.textContent).toBe('30');
    expect(sentence.textContent).not.toContain('{cost}');
    if (before !== undefined) expect(sentence.textContent).toBe(`${before}30${after}`);
  });
});
