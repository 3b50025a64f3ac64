import { useEffect } from 'react';
import type { FieldPath, FieldValues, UseFormReturn } from 'react-hook-form';

/**
 * A whole-form rule (the two passwords match) reads `source` but reports on `target`, and
 * react-hook-form checks only the field that changed: fixing the first password left the mismatch
 * under the confirmation. So a change of `source` checks `target` again once `target` has been
 * checked at all (the form was sent, or it shows a message); an untouched row stays quiet.
 */
export function useRecheckOnChange<T extends FieldValues>(form: UseFormReturn<T>, source: FieldPath<T>, target: FieldPath<T>) {
  useEffect(() => {
    const { unsubscribe } = form.watch((_values, { name, type }) => {
      if (type !== 'change' || name !== source) return;
      if (form.formState.isSubmitted || form.getFieldState(target).error) void form.trigger(target);
    });
    return unsubscribe;
  }, [form, source, target]);
}
