import { useState } from 'react';
import { FormProvider, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useQueryClient } from '@tanstack/react-query';
import { Pencil } from 'lucide-react';
import { UsersService, refresh, refreshPlans, type UserUpdate } from '@/core/api';
import { DropdownMenuItem } from '../layout';
import { Dialog, DialogContent, DialogDescription, DialogFormButtons, DialogHeader, DialogTitle, DialogTrigger } from '../ui';
import type { UserRow } from './rows';
import { useRecheckOnChange } from '../forms';
import { editUserSchema, type EditUserValues, useConsoleAction } from '../common';
import { UserFormFields } from './UserFormFields';

/** The update body: never the confirmation, the password only when one was typed. */
export function userUpdateBody({ confirm_password: _confirm, password, ...rest }: EditUserValues): UserUpdate {
  return password ? { ...rest, password } : rest;
}

/** What an opening of the dialog starts from: the row's values, no password. */
const startValues = (user: UserRow): EditUserValues => ({
  email: user.email,
  full_name: user.full_name ?? undefined,
  password: '',
  confirm_password: '',
  is_superuser: user.is_superuser,
  is_active: user.is_active,
});

export function EditUserDialog({ user, onSuccess }: { user: UserRow & { id: string }; onSuccess: () => void }) {
  const queryClient = useQueryClient();
  const [open, setOpen] = useState(false);
  const form = useForm<EditUserValues>({
    resolver: zodResolver(editUserSchema),
    mode: 'onBlur',
    reValidateMode: 'onChange',
    defaultValues: startValues(user),
  });
  useRecheckOnChange(form, 'password', 'confirm_password');
  // The menu outlives the dialog: without this a password typed, then cancelled, would be sent
  // by the next opening's Save.
  const openChange = (next: boolean) => {
    if (next) form.reset(startValues(user));
    setOpen(next);
  };
  const action = useConsoleAction({
    send: (body: UserUpdate) => UsersService.updateUser({ userId: user.id, requestBody: body }),
    done: 'User updated successfully',
    onSuccess: () => {
      setOpen(false);
      onSuccess();
    },
    onSettled: () => void refresh(queryClient, refreshPlans.afterUsersChange()),
  });
  const submit = form.handleSubmit((values) => action.run(userUpdateBody(values)));

  return (
    <Dialog open={open} onOpenChange={openChange}>
      <DialogTrigger asChild>
        <DropdownMenuItem onSelect={(event) => event.preventDefault()}>
          <Pencil aria-hidden="true" />
          Edit User
        </DropdownMenuItem>
      </DialogTrigger>
      <DialogContent className="sm:max-w-md">
        <FormProvider {...form}>
          <form onSubmit={submit}>
            <DialogHeader>
              <DialogTitle>Edit User</DialogTitle>
              <DialogDescription>Update the user details below.</DialogDescription>
            </DialogHeader>
            <UserFormFields control={form.control} passwordRequired={false} />
            <DialogFormButtons pending={action.pending} onCancel={() => setOpen(false)} submitLabel="Save" />
          </form>
        </FormProvider>
      </DialogContent>
    </Dialog>
  );
}
