export { appIconUrl } from './appIcon';
export { ConsoleButton, consoleButtonVariants, type ConsoleButtonProps } from './ConsoleButton';
export { FieldError, FieldLabel, PasswordField, TextLink, type PasswordFieldProps } from './fields';
export { SpendText } from './SpendText';
