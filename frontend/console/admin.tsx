// PLACEHOLDER route module of "/admin" (its own lazy chunk) until the console pages land.
// Keep the export `component`.
function AdminPagePlaceholder() {
  return (
    <main data-testid="admin-page" className="p-6">
      <h1 className="text-2xl font-bold">Admin</h1>
    </main>
  );
}

export const component = AdminPagePlaceholder;
