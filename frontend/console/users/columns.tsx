import { cn } from '../ui';
import { ConsoleBadge } from '../ui';
import type { UserRow } from './rows';
import { UserActionsMenu } from './UserActionsMenu';
import type { UserColumn } from './UserTable';

export const userColumns: UserColumn<UserRow>[] = [
  {
    accessorKey: 'full_name',
    header: 'Full Name',
    cell: ({ row }) => (
      <div className="flex items-center gap-2">
        <span className={cn('font-medium', !row.original.full_name && 'text-muted-foreground')}>{row.original.full_name ?? 'N/A'}</span>
        {row.original.isCurrentUser ? (
          <ConsoleBadge variant="outline" className="text-xs">
            You
          </ConsoleBadge>
        ) : null}
      </div>
    ),
  },
  {
    accessorKey: 'email',
    header: 'Email',
    cell: ({ row }) => <span className="text-muted-foreground">{row.original.email}</span>,
  },
  {
    accessorKey: 'is_superuser',
    header: 'Role',
    cell: ({ row }) => (
      <ConsoleBadge variant={row.original.is_superuser ? 'default' : 'secondary'}>{row.original.is_superuser ? 'Superuser' : 'User'}</ConsoleBadge>
    ),
  },
  {
    accessorKey: 'is_active',
    header: 'Status',
    cell: ({ row }) => (
      <div className="flex items-center gap-2">
        <span className={cn('size-2 rounded-full', row.original.is_active ? 'bg-green-500' : 'bg-gray-400')} aria-hidden="true" />
        <span className={row.original.is_active ? '' : 'text-muted-foreground'}>{row.original.is_active ? 'Active' : 'Inactive'}</span>
      </div>
    ),
  },
  {
    id: 'actions',
    header: () => <span className="sr-only">Actions</span>,
    cell: ({ row }) => (
      <div className="flex justify-end">
        <UserActionsMenu user={row.original} />
      </div>
    ),
  },
];
