// PLACEHOLDER route module of "/settings" (its own lazy chunk) until the console pages land.
// Keep the export `component`.
function UserSettingsPagePlaceholder() {
  return (
    <main data-testid="settings-page" className="p-6">
      <h1 className="text-2xl font-bold">User Settings</h1>
    </main>
  );
}

export const component = UserSettingsPagePlaceholder;
