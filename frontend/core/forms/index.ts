// The form helpers every page shares: the e-mail check and the one-action-at-a-time guard.
export { emailPattern } from './emailPattern';
export { useSingleFlight, type SingleFlight } from './useSingleFlight';
