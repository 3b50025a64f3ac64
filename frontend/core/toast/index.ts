// Placeholder until the notice center lands: keeps callers compiling.
export function showSuccessToast(text: string): void {
  console.info(text);
}

export function showErrorToast(text: string): void {
  console.error(text);
}
