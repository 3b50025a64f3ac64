export { AboutSection, useCopyInfo, copyText, copiedLabelMs, type AboutSectionProps } from './AboutSection';
export { UpdateDialog, type UpdateDialogProps } from './UpdateDialog';
export { useReleaseCheck, type ReleaseCheck } from './useReleaseCheck';
export { compiledVersion, downloadUrl, openDownloadUrl, releaseCheckIntervalMs, releaseVersion } from './release';
