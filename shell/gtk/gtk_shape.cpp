// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#undef Status

#include "shell/gtk/gtk_shape.h"

#include <algorithm>

#include "shell/gtk/test_control.h"

namespace purrbox::shell {

namespace {

// The shaped windows, for the test control channel's "shape" op.
std::vector<WindowShape*>& live() {
  static std::vector<WindowShape*> windows;
  return windows;
}

bool has_shape_extension(Display* d) {
  int event = 0, error = 0;
  return XShapeQueryExtension(d, &event, &error);
}

}  // namespace

WindowShape::WindowShape(GtkWindow* window, std::string label) : window_(window), label_(std::move(label)) {
  if (live().empty()) {
    register_test_op("shape", [](const nlohmann::json& req, std::function<void(nlohmann::json)> answer) {
      const std::string want = req.value("label", "main");
      for (WindowShape* s : live()) {
        if (s->label() != want) continue;
        const Stats& st = s->stats();
        return answer({{"ok", true},
                       {"shape",
                        {{"shaped", s->shaped()},
                         {"frames", st.frames},
                         {"updates", st.updates},
                         {"busyUs", st.busyUs},
                         {"rectangles", st.rectangles}}}});
      }
      answer({{"ok", false}, {"error", "no shaped window " + want}});
    });
  }
  live().push_back(this);
  screenHandler_ = g_signal_connect(gtk_widget_get_screen(GTK_WIDGET(window_)), "composited-changed",
                                    G_CALLBACK(&WindowShape::on_composited_changed), this);
  follow_screen();
}

WindowShape::~WindowShape() {
  std::erase(live(), this);
  if (live().empty()) unregister_test_op("shape");
  if (screenHandler_) g_signal_handler_disconnect(gtk_widget_get_screen(GTK_WIDGET(window_)), screenHandler_);
  if (drawHandler_) g_signal_handler_disconnect(window_, drawHandler_);
  if (buffer_) cairo_surface_destroy(buffer_);
}

void WindowShape::on_composited_changed(GdkScreen*, gpointer self) { static_cast<WindowShape*>(self)->follow_screen(); }

void WindowShape::follow_screen() {
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_)));
  if (!composited && !shaped()) start_shaping();
  else if (composited && shaped()) stop_shaping();
}

void WindowShape::start_shaping() {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!g || !GDK_IS_X11_WINDOW(g) || !has_shape_extension(GDK_WINDOW_XDISPLAY(g))) return;
  drawHandler_ = g_signal_connect(window_, "draw", G_CALLBACK(&WindowShape::on_draw), this);
  sentOnce_ = false;
  // A window yet to be shown starts with no pixels, so that it never shows as a square before
  // the page's first frame; one on screen keeps its pixels until the next draw.
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkDisplay* gd = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(gd);
    XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, nullptr, 0, ShapeSet,
                            YXBanded);
    gdk_x11_display_error_trap_pop_ignored(gd);
    sent_.clear();
    sentOnce_ = true;
    stats_.rectangles = 0;
  }
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

void WindowShape::stop_shaping() {
  g_signal_handler_disconnect(window_, drawHandler_);
  drawHandler_ = 0;
  if (buffer_) cairo_surface_destroy(buffer_);
  buffer_ = nullptr;
  rows_.clear();
  sent_.clear();
  sentOnce_ = false;
  stats_.rectangles = 0;
  if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_)); g && GDK_IS_X11_WINDOW(g)) {
    GdkDisplay* gd = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(gd);
    XShapeCombineMask(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, None, ShapeSet);
    gdk_x11_display_error_trap_pop_ignored(gd);
  }
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

gboolean WindowShape::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
  return static_cast<WindowShape*>(self)->draw(cr) ? TRUE : FALSE;
}

// The window's own drawing (the page's frame the engine hands over) goes to an image of ours
// first: the X server's copy has no alpha to read back, and reading it would cost a round trip.
// From the image it goes to the window as it would have, and its alpha gives the shape.
bool WindowShape::draw(cairo_t* cr) {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkWindow* g = gtk_widget_get_window(widget);
  if (!g || !GDK_IS_X11_WINDOW(g) || !gtk_cairo_should_draw_window(cr, g)) return false;
  const gint64 start = g_get_monotonic_time();
  const int scale = gtk_widget_get_scale_factor(widget);
  const int w = gdk_window_get_width(g) * scale, h = gdk_window_get_height(g) * scale;
  if (w <= 0 || h <= 0) return false;
  if (!buffer_ || cairo_image_surface_get_width(buffer_) != w || cairo_image_surface_get_height(buffer_) != h) {
    if (buffer_) cairo_surface_destroy(buffer_);
    buffer_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_set_device_scale(buffer_, scale, scale);
    rows_.assign(static_cast<size_t>(h), {});
  }

  // Drawn whole each time: asked for a part of the window, the engine does not always paint all
  // of it (a walking cat lost its legs).
  cairo_t* off = cairo_create(buffer_);
  cairo_set_operator(off, CAIRO_OPERATOR_CLEAR);
  cairo_paint(off);
  cairo_set_operator(off, CAIRO_OPERATOR_OVER);
  const gint64 engine = g_get_monotonic_time();
  GTK_WIDGET_GET_CLASS(widget)->draw(widget, off);
  const gint64 engineDone = g_get_monotonic_time();
  cairo_destroy(off);

  cairo_save(cr);
  cairo_set_source_surface(cr, buffer_, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);

  reshape();
  ++stats_.frames;
  stats_.busyUs += static_cast<std::uint64_t>((g_get_monotonic_time() - start) - (engineDone - engine));
  return true;
}

void WindowShape::reshape() {
  cairo_surface_flush(buffer_);
  const unsigned char* data = cairo_image_surface_get_data(buffer_);
  const int stride = cairo_image_surface_get_stride(buffer_), w = cairo_image_surface_get_width(buffer_);
  // A pixel is the window's unless the page left it wholly clear: without a compositor nothing
  // blends, and a faint one is still drawn (dark) rather than cut from the cat.
  const int h = cairo_image_surface_get_height(buffer_);
  for (int y = 0; y < h; ++y) {
    const auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    auto& runs = rows_[static_cast<size_t>(y)];
    runs.clear();
    for (int x = 0; x < w;) {
      while (x < w && (px[x] >> 24) == 0) ++x;
      if (x == w) break;
      const int begin = x;
      while (x < w && (px[x] >> 24) != 0) ++x;
      runs.emplace_back(begin, x);
    }
  }
  // Rows with the same runs make one band of rectangles, so the X server takes them in order.
  std::vector<short> rects;
  for (int y = 0; y < h;) {
    int end = y + 1;
    while (end < h && rows_[static_cast<size_t>(end)] == rows_[static_cast<size_t>(y)]) ++end;
    for (const auto& [begin, stop] : rows_[static_cast<size_t>(y)]) {
      rects.insert(rects.end(), {static_cast<short>(begin), static_cast<short>(y), static_cast<short>(stop - begin),
                                 static_cast<short>(end - y)});
    }
    y = end;
  }
  if (sentOnce_ && rects == sent_) return;

  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  std::vector<XRectangle> xr(rects.size() / 4);
  for (size_t i = 0; i < xr.size(); ++i)
    xr[i] = {rects[4 * i], rects[4 * i + 1], static_cast<unsigned short>(rects[4 * i + 2]),
             static_cast<unsigned short>(rects[4 * i + 3])};
  GdkDisplay* gd = gdk_window_get_display(g);
  gdk_x11_display_error_trap_push(gd);
  XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, xr.data(),
                          static_cast<int>(xr.size()), ShapeSet, YXBanded);
  gdk_x11_display_error_trap_pop_ignored(gd);
  sent_ = std::move(rects);
  sentOnce_ = true;
  ++stats_.updates;
  stats_.rectangles = xr.size();
}

}  // namespace purrbox::shell
