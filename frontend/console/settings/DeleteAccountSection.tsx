import { useRef, useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { UsersService, currentUserKey, showApiError } from '@/core/api';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { useAccountSession } from '@/core/session';
import { useToastNotice } from '@/core/toast';
import { LoadingButton } from '../forms';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, DialogTrigger } from '../ui/dialog';

export function DeleteAccountSection() {
  const queryClient = useQueryClient();
  const { logout } = useAccountSession();
  const { showSuccessToast, showErrorToast } = useToastNotice();
  const [open, setOpen] = useState(false);
  const inFlight = useRef(false);
  const mutation = useMutation({ mutationFn: () => UsersService.deleteUserMe() });

  const confirm = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      await mutation.mutateAsync();
      showSuccessToast('Your account has been successfully deleted');
      // The log-out drops the current user, so nothing asks again with the old token.
      logout();
    } catch (error) {
      showApiError(showErrorToast, error);
      void queryClient.invalidateQueries({ queryKey: currentUserKey() });
    } finally {
      inFlight.current = false;
    }
  };

  return (
    <div className="max-w-md rounded-lg border border-destructive/50 p-4">
      <h3 className="text-destructive font-semibold">Delete Account</h3>
      <p className="text-muted-foreground mt-1 mb-4 text-sm">Permanently delete your account and all associated data.</p>
      <Dialog open={open} onOpenChange={(next) => !mutation.isPending && setOpen(next)}>
        <DialogTrigger asChild>
          <ConsoleButton variant="destructive">Delete Account</ConsoleButton>
        </DialogTrigger>
        <DialogContent>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              void confirm();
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
            <DialogFooter>
              <ConsoleButton type="button" variant="outline" disabled={mutation.isPending} onClick={() => setOpen(false)}>
                Cancel
              </ConsoleButton>
              <LoadingButton type="submit" variant="destructive" loading={mutation.isPending}>
                Delete
              </LoadingButton>
            </DialogFooter>
          </form>
        </DialogContent>
      </Dialog>
    </div>
  );
}
