import type { Control, FieldValues, Path } from 'react-hook-form';
import { ConsoleCheckbox } from '../ui';
import { ConsoleInput, FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage } from '../forms';

interface UserFields extends FieldValues {
  email: string;
  full_name?: string;
  password?: string;
  confirm_password?: string;
  is_superuser?: boolean;
  is_active?: boolean;
}

const Required = () => <span className="text-destructive">*</span>;

/** The rows of the add and edit forms; `passwordRequired` marks the two password rows. */
export function UserFormFields<T extends UserFields>({ control, passwordRequired }: { control: Control<T>; passwordRequired: boolean }) {
  const textRows = [
    { name: 'email', label: 'Email', type: 'email', placeholder: 'Email', required: true },
    { name: 'full_name', label: 'Full Name', type: 'text', placeholder: 'Full name', required: false },
    { name: 'password', label: 'Set Password', type: 'password', placeholder: 'Password', required: passwordRequired },
    { name: 'confirm_password', label: 'Confirm Password', type: 'password', placeholder: 'Password', required: passwordRequired },
  ] as const;
  const flags = [
    { name: 'is_superuser', label: 'Is superuser?' },
    { name: 'is_active', label: 'Is active?' },
  ] as const;
  return (
    <div className="grid gap-4 py-4">
      {textRows.map((row) => (
        <FormField
          key={row.name}
          control={control}
          name={row.name as Path<T>}
          render={({ field }) => (
            <FormRow>
              <FormRowLabel>
                {row.label} {row.required ? <Required /> : null}
              </FormRowLabel>
              <FormRowControl>
                <ConsoleInput type={row.type} placeholder={row.placeholder} required={row.required} {...field} value={(field.value as string | undefined) ?? ''} />
              </FormRowControl>
              <FormRowMessage />
            </FormRow>
          )}
        />
      ))}
      {flags.map((flag) => (
        <FormField
          key={flag.name}
          control={control}
          name={flag.name as Path<T>}
          render={({ field }) => (
            <FormRow className="flex items-center gap-3 space-y-0">
              <FormRowControl>
                <ConsoleCheckbox checked={field.value === true} onCheckedChange={(checked) => field.onChange(checked === true)} onBlur={field.onBlur} />
              </FormRowControl>
              <FormRowLabel className="font-normal whitespace-nowrap">{flag.label}</FormRowLabel>
            </FormRow>
          )}
        />
      ))}
    </div>
  );
}
