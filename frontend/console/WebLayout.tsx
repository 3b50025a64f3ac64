import { Outlet } from '@tanstack/react-router';
import { AppSidebar } from './layout/AppSidebar';
import { ConsoleFooter } from './layout/ConsoleFooter';
import { SidebarProvider, SidebarToggleButton } from './layout/Sidebar';

/** The web console's frame: sidebar, header with its toggle, the page of the child route, footer. */
export function WebLayout() {
  return (
    <SidebarProvider className="bg-background text-foreground">
      <AppSidebar />
      <main className="relative flex w-full min-w-0 flex-1 flex-col bg-background">
        <header className="sticky top-0 z-10 flex h-16 shrink-0 items-center gap-2 border-b px-4 bg-background">
          <SidebarToggleButton className="-ml-1 text-muted-foreground" />
        </header>
        <div className="flex-1 p-6 md:p-8">
          <div className="mx-auto max-w-7xl">
            <Outlet />
          </div>
        </div>
        <ConsoleFooter />
      </main>
    </SidebarProvider>
  );
}
