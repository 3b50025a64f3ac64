import { useState } from 'react';
import { EllipsisVertical } from 'lucide-react';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../layout';
import { DeleteUserDialog } from './DeleteUserDialog';
import { EditUserDialog } from './EditUserDialog';
import type { UserRow } from './rows';

export function UserActionsMenu({ user }: { user: UserRow }) {
  const [open, setOpen] = useState(false);
  if (!user.canAct || user.id === null) return null;
  const row = { ...user, id: user.id };
  const close = () => setOpen(false);
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger asChild>
        <ConsoleButton variant="ghost" size="icon" aria-label="Actions" data-testid="user-actions">
          <EllipsisVertical aria-hidden="true" />
        </ConsoleButton>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <EditUserDialog user={row} onSuccess={close} />
        <DeleteUserDialog id={row.id} onSuccess={close} />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
