import { Link } from '@tanstack/react-router';
import * as Avatar from '@radix-ui/react-avatar';
import { ChevronsUpDown, LogOut, Settings } from 'lucide-react';
import type { User } from '@/core/api';
import { useAccountSession } from '@/core/session';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator, DropdownMenuTrigger } from './DropdownMenu';
import { SidebarEntryButton, SidebarMenu, SidebarMenuItem, useSidebar } from './Sidebar';
import { userInitials } from './userInitials';

const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() !== '' ? value : undefined);

export interface UserIdentityProps {
  fullName?: string | null;
  email?: string | null;
  avatar?: string | null;
}

/** Avatar, name and address of a user; a record without a usable name shows the address and "U". */
export function UserIdentity({ fullName, email, avatar }: UserIdentityProps) {
  const name = text(fullName);
  const address = text(email);
  const picture = text(avatar);
  return (
    <div className="flex min-w-0 flex-1 items-center gap-2 text-left">
      <Avatar.Root className="relative flex size-8 shrink-0 overflow-hidden rounded-full">
        {picture ? <Avatar.Image src={picture} alt={name ?? address ?? 'user'} className="aspect-square size-full object-cover" /> : null}
        <Avatar.Fallback className="flex size-full items-center justify-center rounded-full bg-zinc-600 text-sm text-white">
          {userInitials(name ?? 'User') || 'U'}
        </Avatar.Fallback>
      </Avatar.Root>
      <div className="grid min-w-0 flex-1 text-left leading-tight">
        {name ? <span className="truncate text-sm font-medium">{name}</span> : null}
        {address ? <span className="truncate text-xs text-muted-foreground">{address}</span> : null}
      </div>
    </div>
  );
}

export function UserMenu({ user }: { user: User | undefined }) {
  const { isMobile, setOpenMobile } = useSidebar();
  const { logout } = useAccountSession();
  if (!user) return null;
  const identity = <UserIdentity fullName={user.full_name} email={user.email} avatar={user.avatar} />;
  return (
    <SidebarMenu>
      <SidebarMenuItem>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <SidebarEntryButton size="lg" data-testid="user-menu">
              {identity}
              <ChevronsUpDown className="ml-auto size-4" aria-hidden="true" />
            </SidebarEntryButton>
          </DropdownMenuTrigger>
          <DropdownMenuContent side={isMobile ? 'bottom' : 'right'} align="end" sideOffset={4} className="w-(--radix-dropdown-menu-trigger-width) min-w-56 rounded-lg">
            <DropdownMenuLabel className="p-0 font-normal">
              <div className="px-1 py-1.5">{identity}</div>
            </DropdownMenuLabel>
            <DropdownMenuSeparator />
            <DropdownMenuItem asChild>
              <Link
                to="/settings"
                onClick={() => {
                  if (isMobile) setOpenMobile(false);
                }}
              >
                <Settings aria-hidden="true" />
                User Settings
              </Link>
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => logout()}>
              <LogOut aria-hidden="true" />
              Log Out
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </SidebarMenuItem>
    </SidebarMenu>
  );
}
