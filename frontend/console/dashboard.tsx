// PLACEHOLDER route module of "/dashboard" (its own lazy chunk) until the console pages land.
// Keep the export `component`.
function DashboardPagePlaceholder() {
  return (
    <main data-testid="dashboard-page" className="p-6">
      <h1 className="text-2xl font-bold">Dashboard</h1>
    </main>
  );
}

export const component = DashboardPagePlaceholder;
