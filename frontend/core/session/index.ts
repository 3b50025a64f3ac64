export { ACCESS_TOKEN_KEY, hasStoredToken, readStoredToken, setAccessToken, subscribeAccessToken } from './token';
export {
  CURRENT_USER_KEY,
  useAccountSession,
  type AccountSession,
  type LoginOptions,
  type LoginVariables,
} from './useAccountSession';
