/* The baseline of the start-up and memory benchmarks: the two windows of the program and nothing
 * else, at WebKitGTK's defaults. A transparent, undecorated 320x320 window shows the GIF given
 * (filling the window), and a hidden 800x600 window loads a small page. As in the program, the
 * second view is related to the first, so both pages share one web process, and WebKit paints on
 * the CPU where no GPU render node exists; with --separate each view gets a web process of its
 * own (WebKit's default for unrelated views); --filter CSS gives the picture a CSS filter (to tell
 * what the cat page's picture filter costs the first frame). */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <string.h>

static const char kSmallPage[] =
    "<!doctype html><html><head><title>settings</title></head>"
    "<body><h1>settings</h1><p>a small page</p></body></html>";

static gboolean has_gpu_render_node(void) {
  GDir* dir = g_dir_open("/dev/dri", 0, NULL);
  if (!dir) return FALSE;
  gboolean found = FALSE;
  for (const char* name; !found && (name = g_dir_read_name(dir));) found = g_str_has_prefix(name, "renderD");
  g_dir_close(dir);
  return found;
}

int main(int argc, char** argv) {
  gboolean separate = FALSE;
  const char* filter = "none";
  int i = 1;
  for (; i < argc - 1; ++i) {
    if (strcmp(argv[i], "--separate") == 0) {
      separate = TRUE;
    } else if (strcmp(argv[i], "--filter") == 0 && i + 2 < argc) {
      filter = argv[++i];
    } else {
      break;
    }
  }
  if (i != argc - 1 || strpbrk(filter, "\"<>")) {
    fprintf(stderr, "usage: %s [--separate] [--filter CSS] GIF\n", argv[0]);
    return 2;
  }
  const char* gif = argv[argc - 1];
  /* Painting through a software GL rasterizer costs several times what painting on the CPU does;
   * the program makes the same choice. */
  if (!has_gpu_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  gtk_init(&argc, &argv);
  gchar* uri = g_filename_to_uri(gif, NULL, NULL);
  if (!uri || strpbrk(uri, "\"<>")) {
    fprintf(stderr, "not a usable file path: %s\n", gif);
    return 2;
  }

  GtkWidget* cat = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(cat));
  if (visual) gtk_widget_set_visual(cat, visual);
  gtk_widget_set_app_paintable(cat, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(cat), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(cat), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(cat), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(cat), 320, 320);
  gtk_window_set_resizable(GTK_WINDOW(cat), FALSE);
  g_signal_connect(cat, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* cat_view = webkit_web_view_new();
  GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(cat_view), &clear);
  gchar* html = g_strdup_printf(
      "<!doctype html><html><body style=\"margin:0;background:transparent;overflow:hidden\">"
      "<img src=\"%s\" style=\"display:block;width:100vw;height:100vh;object-fit:contain;filter:%s\"></body></html>",
      uri, filter);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(cat_view), html, "file:///");
  g_free(html);
  g_free(uri);
  gtk_container_add(GTK_CONTAINER(cat), cat_view);
  gtk_widget_show_all(cat);

  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(other), 800, 600);
  GtkWidget* other_view = separate ? webkit_web_view_new()
                                   : webkit_web_view_new_with_related_view(WEBKIT_WEB_VIEW(cat_view));
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(other_view), kSmallPage, "file:///");
  gtk_container_add(GTK_CONTAINER(other), other_view);
  gtk_widget_show(other_view);
  gtk_widget_realize(other);

  gtk_main();
  return 0;
}
