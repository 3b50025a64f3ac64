// Testing Library waits a second by default for a condition; a loaded machine (CI beside a
// build) can take longer than that to settle a render, so its waits get the same room as a test.
import { configure } from '@testing-library/dom';

configure({ asyncUtilTimeout: 15_000 });
