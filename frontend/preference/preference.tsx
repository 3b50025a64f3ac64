// PLACEHOLDER route module of "/preference": its own lazy chunk. The preference-window work
// replaces this file; keep the export `component`.
import { useEffect } from 'react';

function PreferencePagePlaceholder() {
  useEffect(() => {
    document.body.classList.add('preference-window');
    document.body.classList.remove('pet-window');
  }, []);
  return (
    <main data-testid="preference-page" style={{ minHeight: '100vh', padding: 24 }}>
      PurrBox Preferences
    </main>
  );
}

export const component = PreferencePagePlaceholder;
