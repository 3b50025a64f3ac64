// The app, started by main.tsx.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { API_SERVER_ORIGIN, ApiConfig } from '@/core/api';
import { readStoredToken } from '@/core/session/token';
import { queryClient } from '@/core/queryClient';
import { appRouter } from './router';
import { ThemeProvider } from '@/core/theme';
import { declareKitFonts } from '@/kit/fonts';
import { listenForUnopenedAddresses } from '@/core/desktop/unopenedAddress';
import '@/core/styles/app.css';

// The server origin is a build setting; the token is read anew for every request, so a
// log-out in the other window applies to this window's next call at once.
ApiConfig.BASE = API_SERVER_ORIGIN;
ApiConfig.TOKEN = async () => readStoredToken() ?? '';
declareKitFonts();
listenForUnopenedAddresses();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ThemeProvider defaultTheme="dark" storageKey="vite-ui-theme">
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={appRouter} />
      </QueryClientProvider>
    </ThemeProvider>
  </StrictMode>,
);
