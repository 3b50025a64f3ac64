// The form helpers every page shares: the account rules and the one-action-at-a-time guard.
export { emailPattern, isLongEnoughPassword, minPasswordLength, passwordsMatch } from './accountRules';
export { useSingleFlight, type SingleFlight } from './useSingleFlight';
