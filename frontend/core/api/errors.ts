import { currentLanguage, fillText, shortText, translate, type TextKey } from '@/core/i18n';
import { showErrorToast } from '@/core/toast';

/** Server error code → dictionary key. Codes from the visit, event and kitten features are kept too. */
export const apiErrorKeys: Readonly<Record<string, TextKey>> = Object.freeze({
  CREDENTIALS_INVALID: 'apiErrCredentialsInvalid',
  INCORRECT_EMAIL_OR_PASSWORD: 'apiErrIncorrectEmailOrPassword',
  INACTIVE_USER: 'apiErrInactiveUser',
  INVALID_TOKEN: 'apiErrInvalidToken',
  INCORRECT_PASSWORD: 'apiErrIncorrectPassword',
  PASSWORD_SAME_AS_CURRENT: 'apiErrPasswordSameAsCurrent',
  USER_NOT_FOUND: 'apiErrUserNotFound',
  EMAIL_ALREADY_EXISTS: 'apiErrEmailAlreadyExists',
  SIGNUP_DISABLED: 'apiErrSignupDisabled',
  INSUFFICIENT_PRIVILEGES: 'apiErrInsufficientPrivileges',
  SUPERUSER_CANNOT_DELETE_SELF: 'apiErrSuperuserCannotDeleteSelf',
  USERNAME_NOT_FOUND: 'apiErrUsernameNotFound',
  CAT_NOT_FOUND: 'apiErrCatNotFound',
  NOT_YOUR_CAT: 'apiErrNotYourCat',
  ALREADY_IN_BACKPACK: 'apiErrAlreadyInBackpack',
  NO_MAIN_CAT: 'apiErrNoMainCat',
  INSUFFICIENT_CREDITS: 'apiErrInsufficientCredits',
  UNKNOWN_PACKAGE: 'apiErrUnknownPackage',
  TASK_NOT_FOUND: 'apiErrTaskNotFound',
  CONTENT_DISALLOWED: 'apiErrContentDisallowed',
  CAT_IMAGE_NOT_READY: 'apiErrCatImageNotReady',
  CAT_WALK_GIF_REQUIRED: 'apiErrCatWalkGifRequired',
  ANIMATION_ALREADY_READY: 'apiErrAnimationAlreadyReady',
  ANIMATION_IN_PROGRESS: 'apiErrAnimationInProgress',
  UNKNOWN_ANIMATE_ACTION: 'apiErrUnknownAnimateAction',
  FIELD_REQUIRED: 'apiErrFieldRequired',
  UNKNOWN_ART_STYLE: 'apiErrUnknownArtStyle',
  INVALID_UPLOAD: 'apiErrInvalidUpload',
  UPLOAD_TOO_LARGE: 'apiErrUploadTooLarge',
  VISIT_ALREADY_ACTIVE: 'apiErrVisitAlreadyActive',
  NO_CATS_HOME: 'apiErrNoCatsHome',
  VISIT_NOT_FOUND: 'apiErrVisitNotFound',
  VISIT_NOT_ACTIVE: 'apiErrVisitNotActive',
  NOT_IN_VISIT: 'apiErrNotInVisit',
  ONLY_HOST_CAN_KICK: 'apiErrOnlyHostCanKick',
  ONLY_HOST_CAN_RESPOND: 'apiErrOnlyHostCanRespond',
  EVENT_NOT_FOUND: 'apiErrEventNotFound',
  EVENT_WRONG_SESSION: 'apiErrEventWrongSession',
  EVENT_ALREADY_RESPONDED: 'apiErrEventAlreadyResponded',
  NO_ACTIVE_VISIT: 'apiErrNoActiveVisit',
  ONLY_HOST_CAN_GENERATE_KITTEN: 'apiErrOnlyHostCanGenerateKitten',
  VISIT_ENDED: 'apiErrVisitEnded',
  CATS_NOT_LOVERS: 'apiErrCatsNotLovers',
  ALREADY_HAVE_OFFSPRING: 'apiErrAlreadyHaveOffspring',
  PARENT_CATS_MISSING: 'apiErrParentCatsMissing',
});

/** Trait field names of the create-cat request → their label keys (fills "{field}"). */
export const traitFieldKeys: Readonly<Record<string, TextKey>> = Object.freeze({
  breed: 'traitBreed',
  art_style: 'traitArtStyle',
  face: 'traitFace',
  body: 'traitBody',
  fur_color: 'traitFurColor',
  fur_length: 'traitFurLength',
  fur_texture: 'traitFurTexture',
});

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const ownValue = (record: unknown, name: string): unknown =>
  isRecord(record) && Object.hasOwn(record, name) ? record[name] : undefined;

const lookUp = (table: Readonly<Record<string, TextKey>>, name: string): TextKey | undefined =>
  Object.hasOwn(table, name) ? table[name] : undefined;

const paramText = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

function codeMessage(detail: Record<string, unknown>, code: string, language: string): string {
  const key = lookUp(apiErrorKeys, code);
  // An unknown code is shown as it came.
  if (key === undefined) return code;
  let text = translate(language, key);
  const params = ownValue(detail, 'params');
  if (!isRecord(params)) return text;
  for (const [name, raw] of Object.entries(params)) {
    let value = paramText(raw);
    if (name === 'field') {
      const labelKey = lookUp(traitFieldKeys, value);
      if (labelKey !== undefined) value = translate(language, labelKey);
    }
    text = fillText(text, { [name]: value });
  }
  return text;
}

/** The server's error code of a failed call ("ANIMATION_ALREADY_READY"), if its answer names one. */
export function apiErrorCode(error: unknown): string | undefined {
  const code = ownValue(ownValue(ownValue(error, 'body'), 'detail'), 'error');
  return typeof code === 'string' ? code : undefined;
}

/**
 * The user text for any value a failed call rejects with, in the given (or current) language;
 * the server's own words cut to a length a person reads.
 */
export function apiErrorMessage(error: unknown, language: string = currentLanguage()): string {
  return shortText(errorText(error, language));
}

function errorText(error: unknown, language: string): string {
  const detail = ownValue(ownValue(error, 'body'), 'detail');
  if (isRecord(detail)) {
    const code = ownValue(detail, 'error');
    if (typeof code === 'string') return codeMessage(detail, code, language);
  } else if (Array.isArray(detail)) {
    if (detail.length > 0) {
      const msg = ownValue(detail[0], 'msg');
      return typeof msg === 'string' && msg !== '' ? msg : translate(language, 'apiErrValidation');
    }
  } else if (typeof detail === 'string' && detail.trim() !== '') {
    return detail;
  }
  return translate(language, 'apiErrUnknown');
}

export type ShowText = (text: string) => void;

/**
 * Turns an error into its text and shows it once: `showApiError(display, error)`, or
 * `showApiError(error)` for the error toast. A first argument that is a function is the
 * display call, so `onError: showApiError` (error, variables, context) also works.
 */
export function showApiError(display: ShowText, error: unknown): void;
export function showApiError(error: unknown, ...ignored: unknown[]): void;
export function showApiError(first: unknown, ...rest: unknown[]): void {
  if (typeof first === 'function') {
    (first as ShowText)(apiErrorMessage(rest[0]));
  } else {
    showErrorToast(apiErrorMessage(first));
  }
}
