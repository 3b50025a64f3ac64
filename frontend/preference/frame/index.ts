// The pieces every preference section is framed with; the catalogue's sections use them too.
export { PrefSection, type PrefSectionProps } from './PrefSection';
export { SwitchRow, type SwitchRowProps } from './SwitchRow';
export { SelectRow, type SelectRowProps } from './SelectRow';
export { SettingsStorageNotice } from './SettingsStorageNotice';
