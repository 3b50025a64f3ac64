export { AboutSection, type AboutSectionProps } from './AboutSection';
export { useCopyInfo, copyText, copiedLabelMs } from './useCopyInfo';
export { UpdateDialog, type UpdateDialogProps } from './UpdateDialog';
export { useReleaseCheck, type ReleaseCheck } from './useReleaseCheck';
export { compiledVersion, downloadUrl, openDownloadUrl, releaseCheckIntervalMs, releaseVersion } from './release';
