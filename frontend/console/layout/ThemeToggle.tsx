import { Monitor, Moon, Sun } from 'lucide-react';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { useTheme, type Theme } from '@/core/theme';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from './DropdownMenu';

/** The three theme choices of the console's menus, in menu order. */
export const THEME_CHOICES: ReadonlyArray<{ theme: Theme; label: string; Icon: typeof Sun; testId?: string }> = [
  { theme: 'light', label: 'Light', Icon: Sun, testId: 'light-mode' },
  { theme: 'dark', label: 'Dark', Icon: Moon, testId: 'dark-mode' },
  { theme: 'system', label: 'System', Icon: Monitor },
];

export function ThemeMenuItems() {
  const { setTheme } = useTheme();
  return THEME_CHOICES.map(({ theme, label, Icon, testId }) => (
    <DropdownMenuItem key={theme} data-testid={testId} onSelect={() => setTheme(theme)}>
      <Icon aria-hidden="true" />
      {label}
    </DropdownMenuItem>
  ));
}

/** The theme menu of the pages outside the console frame. */
export function ThemeToggle() {
  return (
    <div className="flex items-center justify-center">
      <DropdownMenu modal={false}>
        <DropdownMenuTrigger asChild>
          <ConsoleButton variant="outline" size="icon" data-testid="theme-button">
            <Sun className="h-[1.2rem] w-[1.2rem] rotate-0 scale-100 transition-all dark:-rotate-90 dark:scale-0" aria-hidden="true" />
            <Moon className="absolute h-[1.2rem] w-[1.2rem] rotate-90 scale-0 transition-all dark:rotate-0 dark:scale-100" aria-hidden="true" />
            <span className="sr-only">Toggle theme</span>
          </ConsoleButton>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <ThemeMenuItems />
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
