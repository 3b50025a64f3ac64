// The web console's form pieces, shared by every console form.
export { ConsoleInput, consoleInputClasses, type ConsoleInputProps } from './ConsoleInput';
export { FormField, FormRow, FormRowControl, FormRowLabel, FormRowMessage, useFormField } from './FormField';
export { LoadingButton, loadingButtonVariants, type LoadingButtonProps } from '../ui';
export { PasswordInput, type PasswordInputProps } from './PasswordInput';
export { PasswordFields, type PasswordFieldEntry, type PasswordFieldsProps } from './PasswordFields';
export { invalidEmail, mismatch, optionalPasswordField, passwordField } from './accountRules';
export { useRecheckOnChange } from './recheck';
export { z } from './zod';
