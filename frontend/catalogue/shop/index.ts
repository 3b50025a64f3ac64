export { CreditsShopDialog, type CreditsShopDialogProps } from './CreditsShopDialog';
export { creditsFigures, packageLabel, type CreditsFigures } from './creditsFigures';
export { useShopFlag } from './useShopFlag';
