import type { Control, FieldPath, FieldValues } from 'react-hook-form';
import { FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage } from './FormField';
import { PasswordInput } from './PasswordInput';

export interface PasswordFieldEntry<T extends FieldValues> {
  name: FieldPath<T>;
  label: string;
  testId: string;
}

export interface PasswordFieldsProps<T extends FieldValues> {
  control: Control<T>;
  fields: readonly PasswordFieldEntry<T>[];
  /** Every field's placeholder; without it each field shows its label. */
  placeholder?: string;
}

/** A form's password rows, one labelled `PasswordInput` with its message each. */
export function PasswordFields<T extends FieldValues>({ control, fields, placeholder }: PasswordFieldsProps<T>) {
  return (
    <>
      {fields.map(({ name, label, testId }) => (
        <FormField
          key={name}
          control={control}
          name={name}
          render={({ field, fieldState }) => (
            <FormRow>
              <FormRowLabel>{label}</FormRowLabel>
              <FormRowControl>
                <PasswordInput data-testid={testId} placeholder={placeholder ?? label} error={fieldState.error} {...field} />
              </FormRowControl>
              <FormRowMessage />
            </FormRow>
          )}
        />
      ))}
    </>
  );
}
