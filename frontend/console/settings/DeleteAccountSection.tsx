import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { UsersService, currentUserKey } from '@/core/api';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { useAccountSession } from '@/core/session';
import { useConsoleAction } from '../common';
import { Dialog, DialogContent, DialogDescription, DialogFormButtons, DialogHeader, DialogTitle, DialogTrigger } from '../ui';

export function DeleteAccountSection() {
  const queryClient = useQueryClient();
  const { logout } = useAccountSession();
  const [open, setOpen] = useState(false);
  const action = useConsoleAction({
    send: () => UsersService.deleteUserMe(),
    done: 'Your account has been successfully deleted',
    // The log-out drops the current user, so nothing asks again with the old token.
    onSuccess: () => logout(),
    onSettled: () => void queryClient.invalidateQueries({ queryKey: currentUserKey() }),
  });

  return (
    <div className="max-w-md rounded-lg border border-destructive/50 p-4">
      <h3 className="text-destructive font-semibold">Delete Account</h3>
      <p className="text-muted-foreground mt-1 mb-4 text-sm">Permanently delete your account and all associated data.</p>
      <Dialog open={open} onOpenChange={(next) => !action.pending && setOpen(next)}>
        <DialogTrigger asChild>
          <ConsoleButton variant="destructive">Delete Account</ConsoleButton>
        </DialogTrigger>
        <DialogContent>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              void action.run(undefined);
            }}
            className="grid gap-4"
          >
            <DialogHeader>
              <DialogTitle>Confirmation Required</DialogTitle>
              <DialogDescription>
                All your account data will be <strong>permanently deleted.</strong> If you are sure, please click{' '}
                <strong>"Confirm"</strong> to proceed. This action cannot be undone.
              </DialogDescription>
            </DialogHeader>
            <DialogFormButtons pending={action.pending} onCancel={() => setOpen(false)} submitLabel="Delete" destructive />
          </form>
        </DialogContent>
      </Dialog>
    </div>
  );
}
