import { useRef, useState } from 'react';
import { FormProvider, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useQueryClient } from '@tanstack/react-query';
import { UsersService, type User, type UserUpdateMe } from '@/core/api';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { ConsoleInput, FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage, LoadingButton } from '../forms';
import { profileSchema, type ProfileValues, nameText, text, useConsoleAction } from '../common';

const startValues = (user: User): ProfileValues => ({ full_name: nameText(user.full_name) ?? '', email: text(user.email) });

/** Only the fields that differ from what the server holds; sent even when empty. */
export function changedProfileFields(values: ProfileValues, saved: ProfileValues): UserUpdateMe {
  const body: UserUpdateMe = {};
  if ((values.full_name ?? '') !== (saved.full_name ?? '')) body.full_name = values.full_name ?? '';
  if (values.email !== saved.email) body.email = values.email;
  return body;
}

export function ProfileSection({ user }: { user: User }) {
  const queryClient = useQueryClient();
  const [editing, setEditing] = useState(false);
  const saved = useRef(startValues(user));
  const form = useForm<ProfileValues>({
    resolver: zodResolver(profileSchema),
    mode: 'onBlur',
    reValidateMode: 'onChange',
    defaultValues: saved.current,
  });
  const action = useConsoleAction({
    send: (body: UserUpdateMe) => UsersService.updateUserMe({ requestBody: body }),
    done: 'User updated successfully',
    onSuccess: (_user, body) => {
      // What was saved is the new start: Cancel and the next change compare against it.
      saved.current = { ...saved.current, ...body, full_name: body.full_name ?? saved.current.full_name };
      form.reset(saved.current);
      setEditing(false);
    },
    onSettled: () => void queryClient.invalidateQueries(),
  });
  const submit = form.handleSubmit((values) => action.run(changedProfileFields(values, saved.current)));

  const cancel = () => {
    form.reset(saved.current);
    setEditing(false);
  };

  const fullName = form.watch('full_name');
  const email = form.watch('email');

  return (
    <div className="max-w-md">
      <h3 className="text-lg font-semibold py-4">User Information</h3>
      <FormProvider {...form}>
      <form onSubmit={submit} className="flex flex-col gap-4">
        <FormField
          control={form.control}
          name="full_name"
          render={({ field }) => (
            <FormRow>
              <FormRowLabel>Full name</FormRowLabel>
              {editing ? (
                <FormRowControl>
                  <ConsoleInput type="text" {...field} value={field.value ?? ''} />
                </FormRowControl>
              ) : (
                <p className={nameText(fullName) ? 'py-2 truncate max-w-sm' : 'py-2 truncate max-w-sm text-muted-foreground'}>
                  {nameText(fullName) ?? 'N/A'}
                </p>
              )}
              {editing ? <FormRowMessage /> : null}
            </FormRow>
          )}
        />
        <div className="grid gap-2">
          <span className="text-sm leading-none font-medium">Avatar</span>
          <div className="flex items-center gap-3">
            {typeof user.avatar === 'string' && user.avatar !== '' ? (
              <img src={user.avatar} alt="avatar" className="h-12 w-12 rounded-md object-cover" />
            ) : null}
            <p className="text-muted-foreground text-sm">Avatar is assigned by the system and cannot be changed.</p>
          </div>
        </div>
        <FormField
          control={form.control}
          name="email"
          render={({ field }) => (
            <FormRow>
              <FormRowLabel>Email</FormRowLabel>
              {editing ? (
                <FormRowControl>
                  <ConsoleInput type="email" {...field} />
                </FormRowControl>
              ) : (
                <p className="py-2 truncate max-w-sm">{email}</p>
              )}
              {editing ? <FormRowMessage /> : null}
            </FormRow>
          )}
        />
        <div className="flex gap-3">
          {editing ? (
            <>
              <LoadingButton type="submit" loading={action.pending} disabled={!form.formState.isDirty}>
                Save
              </LoadingButton>
              <ConsoleButton type="button" variant="outline" onClick={cancel} disabled={action.pending}>
                Cancel
              </ConsoleButton>
            </>
          ) : (
            <ConsoleButton type="button" onClick={() => setEditing(true)}>
              Edit
            </ConsoleButton>
          )}
        </div>
      </form>
      </FormProvider>
    </div>
  );
}
