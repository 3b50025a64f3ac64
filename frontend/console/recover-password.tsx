// PLACEHOLDER route module of "/recover-password" (its own lazy chunk) until the console pages land.
// Keep the export `component`.
function RecoverPasswordPagePlaceholder() {
  return (
    <main data-testid="recover-password-page" className="p-6">
      <h1 className="text-2xl font-bold">Recover Password</h1>
    </main>
  );
}

export const component = RecoverPasswordPagePlaceholder;
