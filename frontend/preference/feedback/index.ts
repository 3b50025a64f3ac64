export { FeedbackDialog, FeedbackForm, feedbackBody, type FeedbackDialogProps, type FeedbackFormProps } from './FeedbackDialog';
export { useFeedbackTriggers, feedbackAsked, openFeedbackEvent } from './useFeedbackTriggers';
