export { appIconUrl } from './appIcon';
export { AuthCard, type AuthCardProps } from './AuthCard';
export { ConsoleButton, consoleButtonVariants, type ConsoleButtonProps } from './ConsoleButton';
export { cn } from './cn';
export { FieldError, FieldLabel, PasswordField, TextLink, type PasswordFieldProps } from './fields';
