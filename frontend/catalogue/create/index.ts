export { CreateCatDialog, CreateCatField, TraitPicker, type CreateCatDialogProps, type TraitPickerProps } from './CreateCatDialog';
export * from './traitOptions';
export { checkPhoto, photoKind, MAX_PHOTO_BYTES, type PhotoVerdict } from './photoCheck';
export { isAffordable } from './affordable';
