import type { ButtonHTMLAttributes } from 'react';
import { Slot, Slottable } from '@radix-ui/react-slot';
import { LoaderCircle } from 'lucide-react';
import { consoleButtonVariants, type ConsoleButtonProps } from '@/core/components/ConsoleButton';
import { cn } from './cn';

// The console button's look, with a light shadow on the filled variants and four sizes.
const SHADOWED = new Set(['default', 'destructive', 'secondary']);

export interface LoadingButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  loading?: boolean;
  asChild?: boolean;
  variant?: ConsoleButtonProps['variant'];
  size?: 'default' | 'sm' | 'lg' | 'icon';
}

export function loadingButtonVariants({ variant, size, className }: Pick<LoadingButtonProps, 'variant' | 'size' | 'className'> = {}): string {
  return cn(consoleButtonVariants({ variant, size }), SHADOWED.has(variant ?? 'default') && 'shadow-xs', className);
}

/** A console button that is disabled and shows a spinner before its label while `loading`. */
export function LoadingButton({ loading = false, disabled, variant, size, asChild = false, className, children, ...props }: LoadingButtonProps) {
  const Comp = asChild ? Slot : 'button';
  return (
    <Comp className={loadingButtonVariants({ variant, size, className })} disabled={loading || disabled} {...props}>
      {loading ? <LoaderCircle className="mr-2 h-5 w-5 animate-spin" aria-hidden="true" /> : null}
      <Slottable>{children}</Slottable>
    </Comp>
  );
}
