import type { Control, FieldPath, FieldValues } from 'react-hook-form';
import { FieldError, FieldLabel } from '@/core/components';
import { Input } from '@/kit/input/Input';
import { FormField } from './forms/FormField';

export interface AccountEmailFieldProps<T extends FieldValues> {
  control: Control<T>;
  name: FieldPath<T>;
}

/** The e-mail block of the pet-styled account pages: label, input and its message. */
export function AccountEmailField<T extends FieldValues>({ control, name }: AccountEmailFieldProps<T>) {
  return (
    <FormField
      control={control}
      name={name}
      render={({ field, fieldState }) => (
        <div>
          <FieldLabel>邮箱</FieldLabel>
          <Input shadow type="email" data-testid="email-input" placeholder="you@example.com" value={field.value} onChange={(e) => field.onChange(e.target.value)} />
          <FieldError message={fieldState.error?.message} />
        </div>
      )}
    />
  );
}
