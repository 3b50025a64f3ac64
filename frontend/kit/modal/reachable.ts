/**
 * Marks a child of the body that stays reachable while a dialog is open, under the kit's `Modal`
 * and the console's dialogs alike (Radix honours the same mark): the toasts, so that a refusal
 * shown over a dialog is still read out.
 */
export const keepReachableAttribute = 'data-radix-aria-hidden-exclude';
