// PLACEHOLDER route module of "/reset-password" (its own lazy chunk) until the console pages land.
// Keep the export `component`.
function ResetPasswordPagePlaceholder() {
  return (
    <main data-testid="reset-password-page" className="p-6">
      <h1 className="text-2xl font-bold">Reset Password</h1>
    </main>
  );
}

export const component = ResetPasswordPagePlaceholder;
