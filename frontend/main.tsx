// Bootstrap: filled in by the front-end core.
export {};
