export { ACCESS_TOKEN_KEY, hasStoredToken, readStoredToken, setAccessToken, subscribeAccessToken, tokenOfLoginAnswer } from './token';
export {
  useAccountSession,
  type AccountSession,
  type LoginOptions,
  type LoginVariables,
} from './useAccountSession';
