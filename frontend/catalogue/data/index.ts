// What the catalogue's sections, dialogs and the preference page use.

export {
  useCatalogue,
  type AnimateVariables,
  type CatList,
  type PageOutcome,
  type Catalogue,
  type CatalogueOptions,
  type RenameVariables,
} from './useCatalogue';
export { creditsShort, gifCost, knownBalance } from './credits';
export { isUnfinished, latestTaskByCat, withTaskAtHead } from './tasks';
export { nameMatches } from './merge';
export { MISSING_WALK_GIF } from './desktop';
