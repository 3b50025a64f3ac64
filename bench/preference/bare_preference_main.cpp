// The baseline of the preference benchmark: a decorated, centred 860x620 WebKitGTK window, made
// hidden with a static page of the preference window's two colours loaded (a 140 px sidebar and
// the main area). SIGUSR1 shows it, SIGUSR2 hides it; "ready" goes to standard error once the
// page has loaded.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "preference-bench-bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 860, 620);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);

  GtkWidget* view = webkit_web_view_new();
  const char* html =
      "<!doctype html><html><body style=\"margin:0;display:flex;height:100vh;background:#f8f8f0\">"
      "<aside style=\"width:140px;flex-shrink:0;background:#f0e8d8\"></aside>"
      "<main style=\"flex:1;background:#f8f8f0\"></main></body></html>";
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                     if (e != WEBKIT_LOAD_FINISHED) return;
                     std::fprintf(stderr, "ready\n");
                     std::fflush(stderr);
                   }),
                   nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "file:///");
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  gtk_widget_realize(window);

  g_unix_signal_add(SIGUSR1, +[](gpointer w) -> gboolean {
    gtk_window_present(GTK_WINDOW(w));
    return G_SOURCE_CONTINUE;
  }, window);
  g_unix_signal_add(SIGUSR2, +[](gpointer w) -> gboolean {
    gtk_widget_hide(GTK_WIDGET(w));
    return G_SOURCE_CONTINUE;
  }, window);
  g_unix_signal_add(SIGTERM, +[](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
  gtk_main();
  return 0;
}
