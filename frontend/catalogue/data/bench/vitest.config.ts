// The catalogue refresh benchmark runs on the test set-up, outside the test command.
import { mergeConfig } from 'vitest/config';
import base from '../../../vitest.config';

const config = mergeConfig(base, { test: { testTimeout: 300000, hookTimeout: 120000 } });
// Only the benchmark: mergeConfig would add to the tests' own include list.
config.test!.include = ['catalogue/data/bench/*.bench.tsx'];
export default config;
