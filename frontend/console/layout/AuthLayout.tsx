import type { ReactNode } from 'react';
import { ConsoleFooter } from './ConsoleFooter';
import { ConsoleLogo } from './ConsoleLogo';
import { ThemeToggle } from './ThemeToggle';

/** The frame of the console's pages outside the sidebar (password recovery and reset). */
export function AuthLayout({ children }: { children?: ReactNode }) {
  return (
    // The columns carry the colours: the outer box may be cleared by the window's own style.
    <div className="grid min-h-svh text-foreground lg:grid-cols-2">
      <div className="bg-muted dark:bg-zinc-900 relative hidden lg:flex lg:items-center lg:justify-center">
        <ConsoleLogo variant="full" asLink={false} className="h-16" />
      </div>
      <div className="flex flex-col gap-4 bg-background p-6 md:p-10">
        <div className="flex justify-end">
          <ThemeToggle />
        </div>
        <div className="flex flex-1 items-center justify-center">
          <div className="w-full max-w-xs">{children}</div>
        </div>
        <ConsoleFooter />
      </div>
    </div>
  );
}
