// The console's form pieces on their own: attributes a screen reader and the styles rely on.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createRef, type ReactNode } from 'react';
import { FormProvider, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import {
  ConsoleInput,
  FormField,
  FormRow,
  FormRowControl,
  FormRowLabel,
  FormRowMessage,
  LoadingButton,
  PasswordInput,
  useFormField,
  z,
} from '@/console/forms';

afterEach(cleanup);

describe('PasswordInput', () => {
  it('starts hidden; the eye button flips it and its label; twice gives it back hidden', () => {
    render(<PasswordInput data-testid="pw" defaultValue="secret-1" />);
    const input = screen.getByTestId('pw') as HTMLInputElement;
    expect(input.type).toBe('password');
    expect(input.className.split(' ')).toContain('pr-10');
    fireEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(input.type).toBe('text');
    fireEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(input.type).toBe('password');
    expect(screen.getByRole('button', { name: 'Show password' }).getAttribute('type')).toBe('button');
    expect(input.value).toBe('secret-1');
  });

  it.each([
    ['no error', {}, null],
    ['an error', { error: { message: 'x' } }, 'true'],
    ["the caller's own aria-invalid wins", { error: { message: 'x' }, 'aria-invalid': false }, 'false'],
  ])('%s', (_name, props, expected) => {
    render(<PasswordInput data-testid="pw" {...props} />);
    expect(screen.getByTestId('pw').getAttribute('aria-invalid')).toBe(expected);
  });

  it("hands the caller's reference to the input element", () => {
    const ref = createRef<HTMLInputElement>();
    render(<PasswordInput ref={ref} data-testid="pw" />);
    expect(ref.current).toBe(screen.getByTestId('pw'));
    expect(PasswordInput.displayName).toBe('PasswordInput');
  });
});

describe('ConsoleInput', () => {
  it("carries the given type, data-slot and the caller's class after its own", () => {
    render(<ConsoleInput type="email" className="h-12" data-testid="in" />);
    const input = screen.getByTestId('in');
    expect(input.getAttribute('type')).toBe('email');
    expect(input.dataset.slot).toBe('input');
    expect(input.className.split(' ')).toContain('h-12');
    expect(input.className.split(' ')).not.toContain('h-9');
  });
});

describe('LoadingButton', () => {
  it.each([
    [{ loading: true, disabled: false }, true, true],
    [{ loading: false, disabled: true }, true, false],
    [{ loading: false }, false, false],
  ])('%j → disabled %s, spinner %s', (props, disabled, spinner) => {
    render(<LoadingButton {...props}>Continue</LoadingButton>);
    const button = screen.getByRole('button', { name: 'Continue' }) as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
    const first = button.firstElementChild;
    expect(first?.tagName.toLowerCase() === 'svg' && first.getAttribute('class')?.includes('animate-spin')).toBe(spinner);
    expect(button.dataset.slot).toBeUndefined();
  });

  it('with asChild draws its child with the spinner inside it', () => {
    render(
      <LoadingButton asChild loading>
        <a href="/x">Go</a>
      </LoadingButton>,
    );
    const link = screen.getByRole('link', { name: 'Go' });
    expect(link.querySelector('svg.animate-spin')).not.toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
  });
});

function Form({ children, onValid }: { children: (control: ReturnType<typeof useForm<{ email: string }>>['control']) => ReactNode; onValid?: () => void }) {
  const form = useForm<{ email: string }>({
    resolver: zodResolver(z.object({ email: z.string().min(3, { message: 'Too short' }) })),
    defaultValues: { email: '' },
  });
  return (
    <FormProvider {...form}>
      <form onSubmit={form.handleSubmit(() => onValid?.())}>
        {children(form.control)}
        <button type="submit">Send</button>
      </form>
    </FormProvider>
  );
}

function EmailRow({ hint }: { hint?: string }) {
  return (
    <Form>
      {(control) => (
        <FormField
          control={control}
          name="email"
          render={({ field }) => (
            <FormRow className="extra">
              <FormRowLabel>Email</FormRowLabel>
              <FormRowControl>
                <ConsoleInput data-testid="email" {...field} />
              </FormRowControl>
              <FormRowMessage>{hint}</FormRowMessage>
            </FormRow>
          )}
        />
      )}
    </Form>
  );
}

describe('form field set', () => {
  it('ties label, control and message together by the row id, before and after an error', async () => {
    const { container } = render(<EmailRow />);
    const row = container.querySelector('[data-slot="form-item"]') as HTMLElement;
    expect(row.className).toBe('grid gap-2 extra');
    const input = screen.getByTestId('email');
    const label = screen.getByText('Email');
    expect(label.dataset.slot).toBe('form-label');
    expect(label.getAttribute('for')).toBe(input.id);
    expect(input.id).toMatch(/-form-item$/);
    expect(input.dataset.slot).toBe('form-control');
    const base = input.id.replace(/-form-item$/, '');
    expect(input.getAttribute('aria-describedby')).toBe(`${base}-form-item-description`);
    expect(input.getAttribute('aria-invalid')).toBe('false');
    expect(label.dataset.error).toBe('false');
    // No error and no children: no paragraph at all.
    expect(container.querySelector('[data-slot="form-message"]')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    const message = await screen.findByText('Too short');
    expect(message.tagName).toBe('P');
    expect(message.dataset.slot).toBe('form-message');
    expect(message.id).toBe(`${base}-form-item-message`);
    expect(message.className).toBe('text-destructive text-sm');
    expect(input.getAttribute('aria-describedby')).toBe(`${base}-form-item-description ${base}-form-item-message`);
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(label.dataset.error).toBe('true');
    expect(label.className).toContain('data-[error=true]:text-destructive');
  });

  it('shows its children while there is no error, the error in their place', async () => {
    render(<EmailRow hint="We never share it" />);
    expect(screen.getByText('We never share it').dataset.slot).toBe('form-message');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await screen.findByText('Too short');
    expect(screen.queryByText('We never share it')).toBeNull();
    fireEvent.change(screen.getByTestId('email'), { target: { value: 'abcd' } });
    await waitFor(() => expect(screen.getByText('We never share it')).toBeTruthy());
  });

  it('every row has an id of its own', () => {
    render(
      <Form>
        {(control) =>
          [1, 2].map((n) => (
            <FormField key={n} control={control} name="email" render={({ field }) => (
              <FormRow>
                <FormRowControl>
                  <ConsoleInput data-testid={`in-${n}`} {...field} />
                </FormRowControl>
              </FormRow>
            )} />
          ))
        }
      </Form>,
    );
    expect(screen.getByTestId('in-1').id).not.toBe(screen.getByTestId('in-2').id);
  });

  it('useFormField outside a field fails with its own text', () => {
    function Stray() {
      useFormField();
      return null;
    }
    const quiet = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Form>{() => <Stray />}</Form>)).toThrow('useFormField should be used within <FormField>');
    } finally {
      console.error = quiet;
    }
  });
});
