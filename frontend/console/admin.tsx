import { useMemo } from 'react';
import { useQuery } from '@tanstack/react-query';
import { usersQuery } from '@/core/api';
import { useAccountSession } from '@/core/session';
import { AddUserDialog } from './users/AddUserDialog';
import { userColumns } from './users/columns';
import { userRows } from './users/rows';
import { UserTable } from './users/UserTable';
import { UserTableSkeleton } from './users/UserTableSkeleton';

function UserList() {
  const { user } = useAccountSession();
  // A failed list is not the page's to handle: the root route's error page takes over.
  const list = useQuery({ ...usersQuery(), throwOnError: true });
  const ownId = user?.id;
  const rows = useMemo(() => userRows(list.data ?? [], ownId), [list.data, ownId]);
  if (list.isPending) return <UserTableSkeleton />;
  return <UserTable columns={userColumns} data={rows} />;
}

export function AdminPage() {
  return (
    <div data-testid="admin-page" className="flex flex-col gap-6">
      <div className="flex items-center justify-between">
        <div className="flex flex-col">
          <h1 className="text-2xl font-bold tracking-tight">Users</h1>
          <p className="text-muted-foreground">Manage user accounts and permissions</p>
        </div>
        <AddUserDialog />
      </div>
      <UserList />
    </div>
  );
}

export const component = AdminPage;
