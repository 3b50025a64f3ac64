// The catalogue as the preference page composes it: its server state, sections, dialogs, shop
// and ledger.
export * from './data';
export * from './backpack';
export * from './market';
export * from './dialogs';
export * from './create';
export * from './shop';
export * from './ledger';
