import { Monitor, Moon, Sun } from 'lucide-react';
import { useTheme } from '@/core/theme';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from './DropdownMenu';
import { SidebarEntryButton, SidebarMenu, SidebarMenuItem, useSidebar } from './Sidebar';
import { ThemeMenuItems } from './ThemeToggle';

const CHOICE_ICON = { system: Monitor, light: Sun, dark: Moon };

export function AppearanceMenu() {
  const { isMobile } = useSidebar();
  const { theme } = useTheme();
  const Icon = CHOICE_ICON[theme];
  return (
    <SidebarMenu>
      <SidebarMenuItem>
        <DropdownMenu modal={false}>
          <DropdownMenuTrigger asChild>
            <SidebarEntryButton tooltip="Appearance" data-testid="theme-button">
              <Icon className="size-4 text-muted-foreground" aria-hidden="true" />
              <span>Appearance</span>
              <span className="sr-only">Toggle theme</span>
            </SidebarEntryButton>
          </DropdownMenuTrigger>
          <DropdownMenuContent side={isMobile ? 'top' : 'right'} align="end" className="w-(--radix-dropdown-menu-trigger-width) min-w-56">
            <ThemeMenuItems />
          </DropdownMenuContent>
        </DropdownMenu>
      </SidebarMenuItem>
    </SidebarMenu>
  );
}
