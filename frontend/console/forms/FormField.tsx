import { createContext, useContext, useId, type ComponentProps } from 'react';
import { Label } from '@radix-ui/react-label';
import { Slot } from '@radix-ui/react-slot';
import { Controller, useFormContext, useFormState, type ControllerProps, type FieldPath, type FieldValues } from 'react-hook-form';
import { cn } from '../ui';

interface FieldNameContextValue {
  name: string;
}

const FieldNameContext = createContext<FieldNameContextValue | null>(null);
const RowIdContext = createContext<string | null>(null);

/** One form field: a react-hook-form controller whose name the row pieces inside can read. */
export function FormField<TFieldValues extends FieldValues = FieldValues, TName extends FieldPath<TFieldValues> = FieldPath<TFieldValues>>(
  props: ControllerProps<TFieldValues, TName>,
) {
  return (
    <FieldNameContext.Provider value={{ name: props.name }}>
      <Controller {...props} />
    </FieldNameContext.Provider>
  );
}

/** The field's name, its state in the form and the ids that tie label, control and message together. */
export function useFormField() {
  const field = useContext(FieldNameContext);
  const rowId = useContext(RowIdContext);
  const form = useFormContext();
  if (!field) throw new Error('useFormField should be used within <FormField>');
  // Subscribes to this field's state only, so a row draws again when its own error changes.
  const formState = useFormState({ name: field.name });
  const fieldState = form.getFieldState(field.name, formState);
  const id = rowId ?? field.name;
  return {
    id,
    name: field.name,
    formItemId: `${id}-form-item`,
    formDescriptionId: `${id}-form-item-description`,
    formMessageId: `${id}-form-item-message`,
    ...fieldState,
  };
}

/** One labelled field: label, control and message share the row's id. */
export function FormRow({ className, ...props }: ComponentProps<'div'>) {
  const id = useId();
  return (
    <RowIdContext.Provider value={id}>
      <div data-slot="form-item" className={cn('grid gap-2', className)} {...props} />
    </RowIdContext.Provider>
  );
}

export function FormRowLabel({ className, ...props }: ComponentProps<typeof Label>) {
  const { error, formItemId } = useFormField();
  return (
    <Label
      data-slot="form-label"
      data-error={!!error}
      className={cn(
        'flex items-center gap-2 text-sm leading-none font-medium select-none group-data-[disabled=true]:pointer-events-none group-data-[disabled=true]:opacity-50 peer-disabled:cursor-not-allowed peer-disabled:opacity-50',
        'data-[error=true]:text-destructive',
        className,
      )}
      htmlFor={formItemId}
      {...props}
    />
  );
}

/** Draws nothing itself: hands id and aria attributes to its one child. */
export function FormRowControl(props: ComponentProps<typeof Slot>) {
  const { error, formItemId, formDescriptionId, formMessageId } = useFormField();
  return (
    <Slot
      data-slot="form-control"
      id={formItemId}
      aria-describedby={error ? `${formDescriptionId} ${formMessageId}` : formDescriptionId}
      aria-invalid={!!error}
      {...props}
    />
  );
}

/** The field's first failed rule's message, or the children; nothing when both are empty. */
export function FormRowMessage({ className, children, ...props }: ComponentProps<'p'>) {
  const { error, formMessageId } = useFormField();
  const body = error ? String(error.message ?? '') : children;
  if (!body) return null;
  return (
    <p data-slot="form-message" id={formMessageId} className={cn('text-destructive text-sm', className)} {...props}>
      {body}
    </p>
  );
}
