// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <cairo-xlib.h>
#undef Status

#include "shell/gtk/gtk_shape.h"

#include <algorithm>
#include <cmath>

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
  if (drawHandler_) {
    g_signal_handler_disconnect(window_, drawHandler_);
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_))) gdk_window_remove_filter(g, &WindowShape::on_x_event, this);
  }
  if (buffer_) cairo_surface_destroy(buffer_);
  if (staged_) cairo_surface_destroy(staged_);
  if (shown_) cairo_region_destroy(shown_);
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
  gdk_window_add_filter(g, &WindowShape::on_x_event, this);
  // A window yet to be shown starts with no pixels, so that it never shows as a square before
  // the page's first frame; one on screen keeps its pixels until the next draw.
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    shown_ = cairo_region_create();
    send(shown_);
  } else {
    cairo_rectangle_int_t all{0, 0, gdk_window_get_width(g) * gdk_window_get_scale_factor(g),
                              gdk_window_get_height(g) * gdk_window_get_scale_factor(g)};
    shown_ = cairo_region_create_rectangle(&all);
  }
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

void WindowShape::stop_shaping() {
  g_signal_handler_disconnect(window_, drawHandler_);
  drawHandler_ = 0;
  if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_))) gdk_window_remove_filter(g, &WindowShape::on_x_event, this);
  if (buffer_) cairo_surface_destroy(buffer_);
  buffer_ = nullptr;
  if (staged_) cairo_surface_destroy(staged_);
  staged_ = nullptr;
  rows_.clear();
  cairo_region_destroy(shown_);
  shown_ = nullptr;
  send(nullptr);
  stats_.rectangles = 0;
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

// A new shape (and the window manager's, which shapes its frame to match) exposes parts of the
// window, which show its background (black) until they are painted again; GTK would paint them on
// its next frame, a good part of a frame later, so they are painted from the staged copy at once.
GdkFilterReturn WindowShape::on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* s = static_cast<WindowShape*>(self);
  const auto* e = static_cast<XEvent*>(xevent);
  if (e->type == Expose && s->staged_) {
    cairo_rectangle_int_t r{e->xexpose.x, e->xexpose.y, e->xexpose.width, e->xexpose.height};
    cairo_region_t* part = cairo_region_create_rectangle(&r);
    s->paint_directly(part);
    cairo_region_destroy(part);
  }
  return GDK_FILTER_CONTINUE;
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
  const bool fresh =
      !buffer_ || cairo_image_surface_get_width(buffer_) != w || cairo_image_surface_get_height(buffer_) != h;
  if (fresh) {
    if (buffer_) cairo_surface_destroy(buffer_);
    buffer_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_set_device_scale(buffer_, scale, scale);
    if (staged_) cairo_surface_destroy(staged_);
    staged_ = gdk_window_create_similar_surface(g, CAIRO_CONTENT_COLOR_ALPHA, w / scale, h / scale);
    rows_.assign(static_cast<size_t>(h), {});
  }

  // What this draw paints, in the window's pixels.
  cairo_region_t* painted = cairo_region_create();
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clip->num_rectangles; ++i) {
      const cairo_rectangle_t& c = clip->rectangles[i];
      const int x0 = static_cast<int>(std::ceil(c.x * scale)), y0 = static_cast<int>(std::ceil(c.y * scale));
      cairo_rectangle_int_t r{x0, y0, static_cast<int>(std::floor((c.x + c.width) * scale)) - x0,
                              static_cast<int>(std::floor((c.y + c.height) * scale)) - y0};
      if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(painted, &r);
    }
  }
  cairo_rectangle_list_destroy(clip);
  const cairo_rectangle_int_t all{0, 0, w, h};
  const bool frame = fresh || cairo_region_contains_rectangle(painted, &all) == CAIRO_REGION_OVERLAP_IN;

  // The engine asks for the whole window with each new frame. A part is the X server's: what the
  // shape took in again. It is drawn from the image, not by the engine: by then the engine may
  // be painting its next frame into the buffer it would copy (a cat cut off at some row).
  gint64 engine = 0, engineDone = 0;
  if (frame) {
    cairo_t* off = cairo_create(buffer_);
    cairo_set_operator(off, CAIRO_OPERATOR_CLEAR);
    cairo_paint(off);
    cairo_set_operator(off, CAIRO_OPERATOR_OVER);
    engine = g_get_monotonic_time();
    GTK_WIDGET_GET_CLASS(widget)->draw(widget, off);
    engineDone = g_get_monotonic_time();
    cairo_destroy(off);
    // Sent to the X server out of sight first: the window then takes it in one copy, and is
    // never seen half painted.
    cairo_t* up = cairo_create(staged_);
    cairo_set_source_surface(up, buffer_, 0, 0);
    cairo_set_operator(up, CAIRO_OPERATOR_SOURCE);
    cairo_paint(up);
    cairo_destroy(up);
  }

  cairo_save(cr);
  cairo_set_source_surface(cr, staged_, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);

  cairo_region_destroy(painted);
  if (frame) {
    reshape();
    ++stats_.frames;
  }
  stats_.busyUs += static_cast<std::uint64_t>((g_get_monotonic_time() - start) - (engineDone - engine));
  return true;
}

void WindowShape::reshape() {
  cairo_surface_flush(buffer_);
  const unsigned char* data = cairo_image_surface_get_data(buffer_);
  const int stride = cairo_image_surface_get_stride(buffer_), w = cairo_image_surface_get_width(buffer_);
  const int h = cairo_image_surface_get_height(buffer_);
  // A pixel is the window's unless the page left it wholly clear: without a compositor nothing
  // blends, and a faint one is still drawn (dark) rather than cut from the cat.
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
  // Rows with the same runs make one band of rectangles.
  std::vector<cairo_rectangle_int_t> rects;
  for (int y = 0; y < h;) {
    int end = y + 1;
    while (end < h && rows_[static_cast<size_t>(end)] == rows_[static_cast<size_t>(y)]) ++end;
    for (const auto& [begin, stop] : rows_[static_cast<size_t>(y)]) rects.push_back({begin, y, stop - begin, end - y});
    y = end;
  }
  cairo_region_t* drawn = cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));

  if (cairo_region_equal(drawn, shown_)) {
    cairo_region_destroy(drawn);
    return;
  }
  // The X server keeps no pixels outside the shape, and shows what a new shape takes in with the
  // background (black) until it is painted again; GTK's paint of this frame went to the window
  // as it was, so that part is painted at once from the image.
  cairo_region_t* taken = cairo_region_copy(drawn);
  cairo_region_subtract(taken, shown_);
  cairo_region_destroy(shown_);
  shown_ = drawn;
  send(shown_);
  if (!cairo_region_is_empty(taken)) paint_directly(taken);
  cairo_region_destroy(taken);
}

void WindowShape::paint_directly(const cairo_region_t* part) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!g || !buffer_ || !staged_) return;
  const int w = cairo_image_surface_get_width(buffer_), h = cairo_image_surface_get_height(buffer_);
  cairo_surface_t* target = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g),
                                                      GDK_VISUAL_XVISUAL(gdk_window_get_visual(g)), w, h);
  cairo_t* cr = cairo_create(target);
  gdk_cairo_region(cr, part);
  cairo_clip(cr);
  // The staged copy is in logical pixels, as GTK draws.
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, staged_, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
}

void WindowShape::send(const cairo_region_t* region) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!g) return;
  // A region's rectangles come in bands, top to bottom and left to right in each.
  const int n = region ? cairo_region_num_rectangles(region) : 0;
  std::vector<XRectangle> xr(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    xr[static_cast<size_t>(i)] = {static_cast<short>(r.x), static_cast<short>(r.y),
                                  static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)};
  }
  GdkDisplay* gd = gdk_window_get_display(g);
  gdk_x11_display_error_trap_push(gd);
  if (region) {
    XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, xr.data(), n, ShapeSet,
                            YXBanded);
  } else {
    XShapeCombineMask(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, None, ShapeSet);
  }
  gdk_x11_display_error_trap_pop_ignored(gd);
  ++stats_.updates;
  stats_.rectangles = static_cast<std::size_t>(n);
}

}  // namespace purrbox::shell
