export { CreditsLedger, LedgerRow, type LedgerRowProps } from './CreditsLedger';
export { formatLedgerDate, ledgerReasonLabel } from './ledgerText';
