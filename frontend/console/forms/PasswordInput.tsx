import { forwardRef, useState, type ComponentProps } from 'react';
import { Eye, EyeOff } from 'lucide-react';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { cn } from '../ui';
import { consoleInputClasses } from './ConsoleInput';

export interface PasswordInputProps extends Omit<ComponentProps<'input'>, 'type' | 'ref'> {
  error?: unknown;
}

/** A console password input with its own show/hide switch; starts hidden. */
export const PasswordInput = forwardRef<HTMLInputElement, PasswordInputProps>(function PasswordInput(
  { className, error, ...props },
  ref,
) {
  const [shown, setShown] = useState(false);
  return (
    <div className="relative">
      <input
        aria-invalid={error ? true : undefined}
        {...props}
        ref={ref}
        type={shown ? 'text' : 'password'}
        data-slot="input"
        className={cn(...consoleInputClasses, 'pr-10', className)}
      />
      <ConsoleButton
        type="button"
        variant="ghost"
        size="icon-sm"
        className="absolute right-0 top-0 h-full px-3 py-2 hover:bg-transparent"
        aria-label={shown ? 'Hide password' : 'Show password'}
        onClick={() => setShown((s) => !s)}
      >
        {shown ? <EyeOff className="h-4 w-4 text-muted-foreground" aria-hidden="true" /> : <Eye className="h-4 w-4 text-muted-foreground" aria-hidden="true" />}
      </ConsoleButton>
    </div>
  );
});
PasswordInput.displayName = 'PasswordInput';
