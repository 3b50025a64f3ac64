import { useAccountSession } from '@/core/session';
import { AppearanceMenu } from './AppearanceMenu';
import { ConsoleLogo } from './ConsoleLogo';
import { ConsoleNav, consoleNavItems } from './ConsoleNav';
import { SidebarContent, SidebarFooter, SidebarFrame, SidebarHeader } from './Sidebar';
import { UserMenu } from './UserMenu';

export function AppSidebar() {
  const { user } = useAccountSession();
  return (
    <SidebarFrame collapsible="icon">
      <SidebarHeader className="px-4 py-6 group-data-[collapsible=icon]:px-0 group-data-[collapsible=icon]:items-center">
        <ConsoleLogo variant="responsive" />
      </SidebarHeader>
      <SidebarContent>
        <ConsoleNav items={consoleNavItems(user?.is_superuser)} />
      </SidebarContent>
      <SidebarFooter>
        <AppearanceMenu />
        <UserMenu user={user} />
      </SidebarFooter>
    </SidebarFrame>
  );
}
