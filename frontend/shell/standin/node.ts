// Entry for the test process (the page-test harness loads it): the stand-in shell model, with
// `invoke(label, cmd, args)`, `log` and a `deliver(label, callbackId, payload)` hook to set.

export * from './index';
