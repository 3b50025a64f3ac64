import { NoticeCenter, NOTICE_DURATION } from './NoticeCenter';

export { NoticeCenter, NOTICE_DURATION, NOTICE_LEAVE_MS, type Notice, type NoticeType } from './NoticeCenter';

/** Raises a success notice (3 s); the message is shown as plain text. */
export function showSuccessToast(message: string): void {
  NoticeCenter.raise('success', message, NOTICE_DURATION.success);
}

/** Raises an error notice (4.5 s); the message is shown as plain text. */
export function showErrorToast(message: string): void {
  NoticeCenter.raise('error', message, NOTICE_DURATION.error);
}

/** The two toast calls for a component. */
export function useToastNotice(): { showSuccessToast: (message: string) => void; showErrorToast: (message: string) => void } {
  return {
    showSuccessToast: (message: string) => showSuccessToast(message),
    showErrorToast: (message: string) => showErrorToast(message),
  };
}
