import { Link } from '@tanstack/react-router';
import { cn } from '../ui';
import { useTheme } from '@/core/theme';

// The "-light" pictures are drawn in light colours, for the dark theme.
const PICTURES = {
  light: { logo: '/assets/images/logo.svg', icon: '/assets/images/icon.svg' },
  dark: { logo: '/assets/images/logo-light.svg', icon: '/assets/images/icon-light.svg' },
};

export interface ConsoleLogoProps {
  variant?: 'full' | 'icon' | 'responsive';
  className?: string;
  asLink?: boolean;
}

export function ConsoleLogo({ variant = 'full', className, asLink = true }: ConsoleLogoProps) {
  const { resolvedTheme } = useTheme();
  const { logo, icon } = PICTURES[resolvedTheme];
  const pictures =
    variant === 'responsive' ? (
      <>
        <img src={logo} alt="PurrBox" className={cn('h-6 w-auto group-data-[collapsible=icon]:hidden', className)} />
        <img src={icon} alt="PurrBox" className={cn('size-5 hidden group-data-[collapsible=icon]:block', className)} />
      </>
    ) : (
      <img src={variant === 'full' ? logo : icon} alt="PurrBox" className={cn(variant === 'full' ? 'h-6 w-auto' : 'size-5', className)} />
    );
  if (!asLink) return pictures;
  return <Link to="/">{pictures}</Link>;
}
