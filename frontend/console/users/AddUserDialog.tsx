import { useState } from 'react';
import { FormProvider, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useQueryClient } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { UsersService, refresh, refreshPlans, type UserCreate } from '@/core/api';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { Dialog, DialogContent, DialogDescription, DialogFormButtons, DialogHeader, DialogTitle, DialogTrigger } from '../ui';
import { useRecheckOnChange } from '../forms';
import { addUserSchema, type AddUserValues, useConsoleAction } from '../common';
import { UserFormFields } from './UserFormFields';

const START: AddUserValues = { email: '', full_name: '', password: '', confirm_password: '', is_superuser: false, is_active: false };

export function AddUserDialog() {
  const queryClient = useQueryClient();
  const [open, setOpen] = useState(false);
  // Lives with the page, not the dialog: "Cancel" keeps what was typed.
  const form = useForm<AddUserValues>({ resolver: zodResolver(addUserSchema), mode: 'onBlur', reValidateMode: 'onChange', defaultValues: START });
  useRecheckOnChange(form, 'password', 'confirm_password');
  const action = useConsoleAction({
    send: (body: UserCreate) => UsersService.createUser({ requestBody: body }),
    done: 'User created successfully',
    onSuccess: () => {
      form.reset(START);
      setOpen(false);
    },
    onSettled: () => void refresh(queryClient, refreshPlans.afterUsersChange()),
  });
  const submit = form.handleSubmit((values) => action.run(values));

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <ConsoleButton className="my-4">
          <Plus className="mr-2" aria-hidden="true" />
          Add User
        </ConsoleButton>
      </DialogTrigger>
      <DialogContent className="sm:max-w-md">
        <FormProvider {...form}>
          <form onSubmit={submit}>
            <DialogHeader>
              <DialogTitle>Add User</DialogTitle>
              <DialogDescription>Fill in the form below to add a new user to the system.</DialogDescription>
            </DialogHeader>
            <UserFormFields control={form.control} passwordRequired />
            <DialogFormButtons pending={action.pending} onCancel={() => setOpen(false)} submitLabel="Save" />
          </form>
        </FormProvider>
      </DialogContent>
    </Dialog>
  );
}
