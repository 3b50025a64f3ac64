import { Link, useRouterState } from '@tanstack/react-router';
import { House, Users, type LucideIcon } from 'lucide-react';
import { SidebarEntryButton, SidebarGroup, SidebarMenu, SidebarMenuItem, useSidebar } from './Sidebar';

export interface ConsoleNavItem {
  title: string;
  path: string;
  Icon: LucideIcon;
}

const DASHBOARD: ConsoleNavItem = { title: 'Dashboard', path: '/dashboard', Icon: House };
const ADMIN: ConsoleNavItem = { title: 'Admin', path: '/admin', Icon: Users };

/** The entries a user sees: "Admin" only once the user is known to be a superuser. */
export function consoleNavItems(isSuperuser: boolean | undefined): ConsoleNavItem[] {
  return isSuperuser === true ? [DASHBOARD, ADMIN] : [DASHBOARD];
}

export function ConsoleNav({ items }: { items: ConsoleNavItem[] }) {
  const { isMobile, setOpenMobile } = useSidebar();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  return (
    <SidebarGroup>
      <SidebarMenu>
        {items.map(({ title, path, Icon }) => (
          <SidebarMenuItem key={path}>
            <SidebarEntryButton asChild tooltip={title} isActive={pathname === path}>
              <Link
                to={path}
                onClick={() => {
                  if (isMobile) setOpenMobile(false);
                }}
              >
                <Icon aria-hidden="true" />
                <span>{title}</span>
              </Link>
            </SidebarEntryButton>
          </SidebarMenuItem>
        ))}
      </SidebarMenu>
    </SidebarGroup>
  );
}
