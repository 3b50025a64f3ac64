// The stand-in shell for Vitest and Playwright.

export { StandinShell, createStandinShell } from './shell';
export type { Json, LogEntry, MenuSnapshot, PageConnection, StandinOptions, TraySnapshot } from './shell';
export { createStandinPage, installStandinPage } from './page';
export type { StandinPage } from './page';
export { attachStandinPage, pageGlobalScript } from './playwright';
export type { PlaywrightPageLike } from './playwright';
export { defaultFixtures, windowFixture } from './fixtures';
export type { ShellFixtures, WindowFixture, MonitorFixture, ImageFixture } from './fixtures';
export { checkPageCommand, grantedCommands, grantCounts } from './permissions';
