import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Trash2 } from 'lucide-react';
import { UsersService } from '@/core/api';
import { DropdownMenuItem } from '../layout';
import { Dialog, DialogContent, DialogDescription, DialogFormButtons, DialogHeader, DialogTitle, DialogTrigger } from '../ui';
import { useConsoleAction } from '../common';

export function DeleteUserDialog({ id, onSuccess }: { id: string; onSuccess: () => void }) {
  const queryClient = useQueryClient();
  const [open, setOpen] = useState(false);
  const action = useConsoleAction({
    send: () => UsersService.deleteUser({ userId: id }),
    done: 'The user was deleted successfully',
    onSuccess: () => {
      setOpen(false);
      onSuccess();
    },
    onSettled: () => void queryClient.invalidateQueries(),
  });

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <DropdownMenuItem onSelect={(event) => event.preventDefault()} className="text-destructive focus:text-destructive [&_svg]:!text-destructive">
          <Trash2 aria-hidden="true" />
          Delete User
        </DropdownMenuItem>
      </DialogTrigger>
      <DialogContent>
        <form
          className="grid gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            void action.run(undefined);
          }}
        >
          <DialogHeader>
            <DialogTitle>Delete User</DialogTitle>
            <DialogDescription>
              All items associated with this user will also be <strong>permanently deleted.</strong> Are you sure? You will not be able to undo this
              action.
            </DialogDescription>
          </DialogHeader>
          <DialogFormButtons pending={action.pending} onCancel={() => setOpen(false)} submitLabel="Delete" destructive />
        </form>
      </DialogContent>
    </Dialog>
  );
}
