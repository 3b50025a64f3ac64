// What the console's user administration and settings pages share: the action hook of a form,
// the form schemas and the texts of a user record.
export { type ConsoleActionOptions, useConsoleAction } from './useConsoleAction';
export { profileSchema, type ProfileValues, passwordSchema, type PasswordValues, addUserSchema, type AddUserValues, editUserSchema, type EditUserValues } from './schemas';
export { nameText, text, displayName } from './userText';
