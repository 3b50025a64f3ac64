// What the catalogue's sections, dialogs and the preference page use.

export { useCatalogue, type AnimateVariables, type CatList, type Catalogue, type CatalogueOptions, type RenameVariables } from './useCatalogue';
export { creditsShort, gifCost, knownBalance, orderedTask, readCatPage, readTaskList, type CatPage, type TaskList } from './records';
export { latestTaskByCat, isUnfinished, withTaskAtHead } from './tasks';
export { nameMatches } from './merge';
export { MISSING_WALK_GIF } from './desktop';
export { creditsQuery, defaultCatsQuery, marketCatsQuery, myCatTasksQuery, myCatsQuery, refreshKeys } from './queries';
export { refreshInTurn, refreshQueries, refreshTogether } from './refresh';
