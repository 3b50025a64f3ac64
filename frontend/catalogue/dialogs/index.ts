export { CatDialogs, type CatDialogsProps } from './CatDialogs';
export { useCatDialogs, type CatDialogs as CatDialogTargets } from './useCatDialogs';
export { CatGalleryDialog, type CatGalleryDialogProps } from './CatGalleryDialog';
export { RenameCatDialog } from './RenameCatDialog';
export { DesktopGifDialog, UnlockCuteDialog } from './OrderDialogs';
export { PurchaseConfirmDialog } from './PurchaseConfirmDialog';
