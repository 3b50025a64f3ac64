// The version this page was built as: the package's own, so the page and the build cannot drift.

import { version as packageVersion } from '../../package.json';

export const compiledVersion = packageVersion.trim();
