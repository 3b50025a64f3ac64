// The web console's frame pieces: layouts, sidebar, logo, menus, footer.
export { AppSidebar } from './AppSidebar';
export { AppearanceMenu } from './AppearanceMenu';
export { AuthLayout } from './AuthLayout';
export { ConsoleFooter } from './ConsoleFooter';
export { ConsoleLogo, type ConsoleLogoProps } from './ConsoleLogo';
export { ConsoleNav, consoleNavItems, type ConsoleNavItem } from './ConsoleNav';
export {
  SidebarContent,
  SidebarEntryButton,
  SidebarFooter,
  SidebarFrame,
  SidebarGroup,
  SidebarHeader,
  SidebarMenu,
  SidebarMenuItem,
  SidebarProvider,
  SidebarToggleButton,
  useSidebar,
  type SidebarContextValue,
} from './Sidebar';
export { readSidebarCookie, sidebarCookie, SIDEBAR_COOKIE_NAME } from './sidebarState';
export { DropdownMenu, DropdownMenuTrigger, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator } from './DropdownMenu';
export { ThemeToggle } from './ThemeToggle';
export { UserIdentity, UserMenu } from './UserMenu';
export { userInitials } from './userInitials';
