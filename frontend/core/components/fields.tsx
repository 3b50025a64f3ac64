import { useState, type ReactNode } from 'react';
import { Link, type LinkProps } from '@tanstack/react-router';
import { Button } from '@/kit/button/Button';
import { Input } from '@/kit/input/Input';

export function FieldLabel({ children }: { children?: ReactNode }) {
  return <div style={{ display: 'block', fontSize: 13, fontWeight: 700, marginBottom: 6 }}>{children}</div>;
}

/** Takes no space at all without a message. */
export function FieldError({ message }: { message?: string | null }) {
  if (!message) return null;
  return <div style={{ display: 'block', marginTop: 6, fontSize: 12, color: 'var(--animal-error-color, #e05a5a)' }}>{message}</div>;
}

/** A link inside the page (no full load) in the kit's primary colour. */
export function TextLink({ to, children }: { to: LinkProps['to']; children?: ReactNode }) {
  return (
    <Link to={to} style={{ color: 'var(--animal-primary-color)', fontWeight: 700, textDecoration: 'underline', textUnderlineOffset: 3 }}>
      {children}
    </Link>
  );
}

export interface PasswordFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  error?: string;
  testId?: string;
}

/** A password input with a show/hide switch; starts hidden. */
export function PasswordField({ value, onChange, placeholder, error, testId }: PasswordFieldProps) {
  const [shown, setShown] = useState(false);
  return (
    <div>
      <Input
        shadow
        type={shown ? 'text' : 'password'}
        value={value}
        placeholder={placeholder}
        data-testid={testId}
        onChange={(event) => onChange(event.target.value)}
      />
      <div style={{ display: 'flex', justifyContent: 'flex-end', marginTop: 8 }}>
        <Button type="text" size="small" onClick={() => setShown((s) => !s)}>
          {shown ? '隐藏' : '显示'}
        </Button>
      </div>
      <FieldError message={error} />
    </div>
  );
}
