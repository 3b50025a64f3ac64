// PLACEHOLDER of the web console's layout (part of the main script, not a lazy chunk) until the
// console work lands: the same frame landmarks, the child route in the page area.
import { Outlet } from '@tanstack/react-router';

export function WebLayout() {
  return (
    <div data-slot="sidebar-wrapper" className="flex min-h-svh w-full">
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
