export {
  API_SERVER_ORIGIN,
  ApiConfig,
  ApiError,
  CancelError,
  CancellablePromise,
  Interceptors,
  apiRequest,
  httpStatusTexts,
  type ApiConfigRecord,
  type ApiReply,
  type HttpMethod,
  type OnCancel,
  type RequestSpec,
} from './core';
export {
  CatsService,
  CreditsService,
  LoginService,
  SupportService,
  TasksService,
  UsersService,
  type NamedPageQuery,
  type PageQuery,
} from './services';
export { apiErrorCode, apiErrorKeys, apiErrorMessage, showApiError, traitFieldKeys, type ShowText } from './errors';
export type * from './types';
export * from './queries';
export * from './refresh';
export * from './userList';
export {
  MalformedAnswerError,
  orderedTask,
  readCat,
  readCatPage,
  readCreditsAnswer,
  readCreditsSummary,
  readCurrentUser,
  readLedgerPage,
  readRelease,
  readTask,
  readTaskList,
  readUser,
} from './records';
