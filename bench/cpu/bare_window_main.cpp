// The baseline of the CPU benchmark: one transparent, undecorated 320x320 WebKitGTK window that
// shows a GIF (the path given) filling the window, and nothing else. A second argument gives the
// picture a CSS filter (to tell what a page's filter costs); "--hidden" hides the window 2 s after
// the page loaded (the floor of a hidden web view).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s GIF [CSS-FILTER|--hidden]\n", argv[0]);
    return 2;
  }
  const bool hide = argc == 3 && std::string(argv[2]) == "--hidden";
  std::string filter = argc == 3 && !hide ? argv[2] : "none";
  if (filter.find_first_of("\"<>") != std::string::npos) {
    std::fprintf(stderr, "bad filter: %s\n", filter.c_str());
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, v);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 320);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  if (!uri) {
    std::fprintf(stderr, "not a file path: %s\n", argv[1]);
    return 2;
  }
  std::string html =
      "<!doctype html><html><body style=\"margin:0;background:transparent;overflow:hidden\">"
      "<img src=\"" + std::string(uri) +
      "\" style=\"display:block;width:100vw;height:100vh;object-fit:contain;filter:" + filter +
      "\"></body></html>";
  g_free(uri);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html.c_str(), "file:///");
  if (hide) {
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer w) {
                       if (e != WEBKIT_LOAD_FINISHED) return;
                       g_timeout_add_seconds(2, +[](gpointer w2) -> gboolean {
                         gtk_widget_hide(GTK_WIDGET(w2));
                         return G_SOURCE_REMOVE;
                       }, w);
                     }),
                     window);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
