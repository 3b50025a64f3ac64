// PLACEHOLDER of the web console's layout (part of the main script, not a lazy chunk) until the
// console work lands. It keeps the real layout's landmarks that tests use: the session's user
// in "user-menu", the appearance menu "theme-button" with "light-mode" and "dark-mode", and the
// child route in the page area.
import { useState } from 'react';
import { Outlet } from '@tanstack/react-router';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { useAccountSession } from '@/core/session';
import { useTheme } from '@/core/theme';

function AppearanceMenu() {
  const { setTheme } = useTheme();
  const [open, setOpen] = useState(false);
  const choose = (theme: 'light' | 'dark' | 'system') => {
    setTheme(theme);
    setOpen(false);
  };
  return (
    <div className="relative">
      <ConsoleButton variant="ghost" data-testid="theme-button" onClick={() => setOpen((o) => !o)}>
        Appearance
      </ConsoleButton>
      {open ? (
        <div role="menu" className="absolute z-10 flex flex-col rounded-md border bg-background p-1">
          <ConsoleButton variant="ghost" role="menuitem" data-testid="light-mode" onClick={() => choose('light')}>
            Light
          </ConsoleButton>
          <ConsoleButton variant="ghost" role="menuitem" data-testid="dark-mode" onClick={() => choose('dark')}>
            Dark
          </ConsoleButton>
          <ConsoleButton variant="ghost" role="menuitem" onClick={() => choose('system')}>
            System
          </ConsoleButton>
        </div>
      ) : null}
    </div>
  );
}

export function WebLayout() {
  const { user } = useAccountSession();
  return (
    <div data-slot="sidebar-wrapper" className="flex min-h-svh w-full bg-background text-foreground">
      <aside className="flex w-64 flex-col justify-end gap-2 border-r p-2">
        <AppearanceMenu />
        {user ? (
          <div data-testid="user-menu" className="truncate text-sm">
            {user.email}
          </div>
        ) : null}
      </aside>
      <div className="flex flex-1 flex-col">
        <header className="sticky top-0 z-10 flex h-16 shrink-0 items-center gap-2 border-b px-4" />
        <div className="flex-1 p-6 md:p-8">
          <div className="mx-auto max-w-7xl">
            <Outlet />
          </div>
        </div>
      </div>
    </div>
  );
}
