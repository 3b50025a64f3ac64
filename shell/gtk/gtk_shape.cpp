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

// One update's rectangles at most. A core request carries about 32,760 (its length is 16 bits
// of 4-byte words); a longer one wraps and the server reads the rest of it as other requests,
// which ends the program. Far below that, so the X server's work per shape stays small too: a
// shape of more rectangles is sent at a lower resolution.
constexpr std::size_t kMaxRectangles = 4096;
// A shape of more rectangles than this is complex: at most one such a kComplexGapUs. The cat's
// own shape (some 280 rectangles at 100 %, 420 at 150 %) stays far below and follows every frame.
constexpr std::size_t kSimpleRectangles = 2048;
constexpr gint64 kComplexGapUs = 250'000;
// All shapes together: rectangles a second the X server is given at most, and at once.
constexpr double kRectanglesPerSecond = 60'000;
constexpr double kRectanglesAtOnce = 16'384;
// What lies below the window is read from the screen at most this often.
constexpr gint64 kBelowGapUs = 500'000;
// A pixel is the window's where the page draws it at least this opaque, as a share of the frame's
// most opaque pixel (so an opacity setting below 100 % keeps the cat): nothing blends here, and a
// fainter pixel (the drop shadow, the soft edge) would show dark. Measured: a half looks best.
constexpr int kKeepNumerator = 1, kKeepDenominator = 2;

// The shaped windows, for the test control channel's "shape" op.
std::vector<WindowShape*>& live() {
  static std::vector<WindowShape*> windows;
  return windows;
}

bool has_shape_extension(Display* d) {
  int event = 0, error = 0;
  return XShapeQueryExtension(d, &event, &error);
}

// Premultiplied channel c of alpha a to its own colour.
const std::uint8_t* unpremultiply_table() {
  static const auto table = [] {
    std::vector<std::uint8_t> t(256 * 256);
    for (int a = 1; a < 256; ++a)
      for (int c = 0; c < 256; ++c) t[static_cast<size_t>(a * 256 + c)] = static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
    return t;
  }();
  return table.data();
}

// The rectangles of drawn runs at a resolution of `step` pixels: each band of `step` rows takes
// the union of its rows' runs widened to whole steps, and equal bands next to each other make one
// (step 1: the runs as drawn). False when there are more than `limit`.
template <class Run, class Rect>
bool rectangles_at(const std::vector<std::vector<Run>>& rows, int w, int step, std::size_t limit, std::vector<Rect>& out) {
  out.clear();
  const int h = static_cast<int>(rows.size());
  std::vector<Run> band, prev;
  int prevY = 0, prevH = 0;
  auto emit = [&] {
    for (const auto& [begin, end] : prev)
      out.push_back({static_cast<short>(begin), static_cast<short>(prevY), static_cast<unsigned short>(end - begin),
                     static_cast<unsigned short>(prevH)});
  };
  for (int y0 = 0; y0 < h; y0 += step) {
    const int y1 = std::min(h, y0 + step);
    if (step == 1) {
      if (y0 > 0 && rows[static_cast<size_t>(y0)] == prev) {
        prevH += 1;
        continue;
      }
      band = rows[static_cast<size_t>(y0)];
    } else {
      band.clear();
      for (int y = y0; y < y1; ++y)
        for (const auto& [begin, end] : rows[static_cast<size_t>(y)])
          band.emplace_back(begin / step * step, std::min(w, (end + step - 1) / step * step));
      std::sort(band.begin(), band.end());
      std::size_t n = 0;
      for (const auto& r : band) {
        if (n > 0 && r.first <= band[n - 1].second) band[n - 1].second = std::max(band[n - 1].second, r.second);
        else band[n++] = r;
      }
      band.resize(n);
    }
    if (y0 > 0 && band == prev) {
      prevH += y1 - y0;
      continue;
    }
    emit();
    if (out.size() > limit) return false;
    prev.swap(band);
    prevY = y0;
    prevH = y1 - y0;
  }
  emit();
  return out.size() <= limit;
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
                         {"coarse", st.coarse},
                         {"deferred", st.deferred},
                         {"errors", st.errors},
                         {"backdrops", st.backdrops},
                         {"busyUs", st.busyUs},
                         {"syncUs", st.syncUs},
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
  if (pendingTimer_) g_source_remove(pendingTimer_);
  if (buffer_) cairo_surface_destroy(buffer_);
  if (staged_) cairo_surface_destroy(staged_);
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
  tokens_ = kRectanglesAtOnce;
  tokensAt_ = g_get_monotonic_time();
  // A window yet to be shown starts with no pixels, so that it never shows as a square before
  // the page's first frame; one on screen keeps its pixels until the next draw.
  shown_.clear();
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    send(&shown_);
  } else {
    const int scale = gdk_window_get_scale_factor(g);
    shown_.push_back({0, 0, static_cast<unsigned short>(gdk_window_get_width(g) * scale),
                      static_cast<unsigned short>(gdk_window_get_height(g) * scale)});
  }
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

void WindowShape::stop_shaping() {
  g_signal_handler_disconnect(window_, drawHandler_);
  drawHandler_ = 0;
  if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_))) gdk_window_remove_filter(g, &WindowShape::on_x_event, this);
  if (pendingTimer_) g_source_remove(pendingTimer_);
  pendingTimer_ = 0;
  pending_.clear();
  if (buffer_) cairo_surface_destroy(buffer_);
  buffer_ = nullptr;
  if (staged_) cairo_surface_destroy(staged_);
  staged_ = nullptr;
  rows_.clear();
  below_.clear();
  backdrop_ = false;
  shown_.clear();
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
// Its alpha gives the shape, and its colours go to the window as nothing blends them here.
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
  cairo_region_destroy(painted);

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
    read_pixels();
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

  if (frame) {
    reshape();
    ++stats_.frames;
  }
  stats_.busyUs += static_cast<std::uint64_t>((g_get_monotonic_time() - start) - (engineDone - engine));
  return true;
}

void WindowShape::read_pixels() {
  cairo_surface_flush(buffer_);
  unsigned char* data = cairo_image_surface_get_data(buffer_);
  const int stride = cairo_image_surface_get_stride(buffer_), w = cairo_image_surface_get_width(buffer_);
  const int h = cairo_image_surface_get_height(buffer_);
  auto row = [&](int y) { return reinterpret_cast<std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride); };
  // The frame's most and least opaque pixels (known at once for a cat: a clear corner, an opaque body).
  std::uint32_t most = 0, least = 255;
  for (int y = 0; y < h && (most < 255 || least > 0); ++y) {
    const std::uint32_t* px = row(y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = px[x] >> 24;
      most = std::max(most, a);
      least = std::min(least, a);
    }
  }
  // A page that covers every pixel, some of them translucent (the window grown round a dialog or
  // a notice, with a near-clear ground), takes the pointer over all of it as it does composited;
  // so it is shown over what lies below, blended as a compositor would.
  const bool wasBackdrop = backdrop_;
  backdrop_ = least > 0 && least < 255;
  if (backdrop_) {
    update_below(wasBackdrop, w, h);
    blend_over_below();
    for (auto& runs : rows_) runs.assign(1, {0, w});
    cairo_surface_mark_dirty(buffer_);
    return;
  }

  const std::uint32_t keep = std::max<std::uint32_t>(1, (most * kKeepNumerator + kKeepDenominator - 1) / kKeepDenominator);
  const std::uint8_t* own = unpremultiply_table();
  // A pixel left out takes the colour of the kept one before it in its row (or the first after
  // it): a coarse shape, or one that waits, then shows the page's colours, not black.
  for (int y = 0; y < h; ++y) {
    std::uint32_t* px = row(y);
    auto& runs = rows_[static_cast<size_t>(y)];
    runs.clear();
    int begin = -1;
    std::uint32_t last = 0;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[x], a = p >> 24;
      if (a >= keep) {
        const std::uint8_t* t = own + a * 256;
        last = px[x] = a == 255 ? p
                                : 0xff000000u | static_cast<std::uint32_t>(t[(p >> 16) & 0xff]) << 16 |
                                      static_cast<std::uint32_t>(t[(p >> 8) & 0xff]) << 8 | t[p & 0xff];
        if (begin < 0) {
          if (runs.empty()) std::fill(px, px + x, last);
          begin = x;
        }
        continue;
      }
      px[x] = last;
      if (begin >= 0) {
        runs.emplace_back(begin, x);
        begin = -1;
      }
    }
    if (begin >= 0) runs.emplace_back(begin, w);
  }
  cairo_surface_mark_dirty(buffer_);
}

void WindowShape::blend_over_below() {
  unsigned char* data = cairo_image_surface_get_data(buffer_);
  const int stride = cairo_image_surface_get_stride(buffer_), w = cairo_image_surface_get_width(buffer_);
  const int h = cairo_image_surface_get_height(buffer_);
  for (int y = 0; y < h; ++y) {
    auto* px = reinterpret_cast<std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    const std::uint32_t* under = below_.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[x], u = under[x], rest = 255 - (p >> 24);
      auto channel = [&](int shift) {
        const std::uint32_t v = ((p >> shift) & 0xff) + (((u >> shift) & 0xff) * rest + 127) / 255;
        return std::min<std::uint32_t>(255, v) << shift;
      };
      px[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
    }
  }
}

// Where the window is on the screen (its top-left corner), or false.
bool WindowShape::screen_position(int& x, int& y) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!g) return false;
  Display* d = GDK_WINDOW_XDISPLAY(g);
  GdkDisplay* gd = gdk_window_get_display(g);
  gdk_x11_display_error_trap_push(gd);
  ::Window child = 0;
  const bool ok = XTranslateCoordinates(d, GDK_WINDOW_XID(g), DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return gdk_x11_display_error_trap_pop(gd) == 0 && ok;
}

// What lies below is read from the screen when the window starts covering it (at most every
// kBelowGapUs); it cannot be read again while the window covers it, so when the window moves
// or changes size meanwhile the reading moves along, and the part it never saw takes the colours
// beside it.
void WindowShape::update_below(bool wasBackdrop, int w, int h) {
  int wx = 0, wy = 0;
  if (!screen_position(wx, wy)) wx = belowX_, wy = belowY_;
  const bool same = belowW_ == w && belowH_ == h && belowX_ == wx && belowY_ == wy;
  const gint64 now = g_get_monotonic_time();
  if (wasBackdrop && same) return;
  if (!wasBackdrop && (below_.empty() || now - belowAt_ >= kBelowGapUs)) {
    read_below(wx, wy, w, h);
    return;
  }
  if (same) return;
  std::vector<std::uint32_t> moved(static_cast<size_t>(w) * h, 0);
  std::vector<std::uint8_t> unseen(static_cast<size_t>(w) * h, 1);
  for (int y = 0; y < h; ++y) {
    const int oy = y + wy - belowY_;
    if (oy < 0 || oy >= belowH_) continue;
    for (int x = 0; x < w; ++x) {
      const int ox = x + wx - belowX_;
      if (ox < 0 || ox >= belowW_) continue;
      moved[static_cast<size_t>(y) * w + x] = below_[static_cast<size_t>(oy) * belowW_ + ox];
      unseen[static_cast<size_t>(y) * w + x] = 0;
    }
  }
  below_.swap(moved);
  belowX_ = wx, belowY_ = wy, belowW_ = w, belowH_ = h;
  fill_from_beside(unseen);
}

void WindowShape::read_below(int wx, int wy, int w, int h) {
  below_.assign(static_cast<size_t>(w) * h, 0);
  belowX_ = wx, belowY_ = wy, belowW_ = w, belowH_ = h;
  belowAt_ = g_get_monotonic_time();
  ++stats_.backdrops;
  // The window's own pixels on the screen (its shape) are not what lies below.
  std::vector<std::uint8_t> unseen(static_cast<size_t>(w) * h, 1);
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  Display* d = g ? GDK_WINDOW_XDISPLAY(g) : nullptr;
  XImage* image = nullptr;
  // The root window's image must lie on the screen.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (d) {
    x0 = std::max(0, wx), y0 = std::max(0, wy);
    x1 = std::min(DisplayWidth(d, DefaultScreen(d)), wx + w), y1 = std::min(DisplayHeight(d, DefaultScreen(d)), wy + h);
    GdkDisplay* gd = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(gd);
    if (x1 > x0 && y1 > y0)
      image = XGetImage(d, DefaultRootWindow(d), x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                        AllPlanes, ZPixmap);
    if (gdk_x11_display_error_trap_pop(gd) != 0) ++stats_.errors;
  }
  if (image) {
    auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
      if (!mask) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned long p = XGetPixel(image, x - x0, y - y0);
        const size_t i = static_cast<size_t>(y - wy) * w + (x - wx);
        below_[i] = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
        unseen[i] = 0;
      }
    XDestroyImage(image);
  }
  for (const Rect& r : shown_)
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, r.y + r.height); ++y)
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, r.x + r.width); ++x) unseen[static_cast<size_t>(y) * w + x] = 1;
  fill_from_beside(unseen);
}

// Each unseen pixel of the reading takes the nearest seen colour in its row (the row above's
// where the whole row is unseen).
void WindowShape::fill_from_beside(const std::vector<std::uint8_t>& unseen) {
  const int w = belowW_, h = belowH_;
  for (int y = 0; y < h; ++y) {
    std::uint32_t* line = below_.data() + static_cast<size_t>(y) * w;
    const std::uint8_t* gap = unseen.data() + static_cast<size_t>(y) * w;
    int left = -1;
    for (int x = 0; x < w; ++x) {
      if (!gap[x]) {
        left = x;
        continue;
      }
      int right = x;
      while (right < w && gap[right]) ++right;
      for (int i = x; i < right; ++i) {
        if (left >= 0 && (right >= w || i - left <= right - i)) line[i] = line[left];
        else if (right < w) line[i] = line[right];
        else if (y > 0) line[i] = line[i - w];
      }
      x = right - 1;
    }
  }
}

void WindowShape::reshape() {
  const int w = cairo_image_surface_get_width(buffer_);
  std::vector<Rect> rects;
  bool coarse = false;
  for (int step = 1; !rectangles_at(rows_, w, step, kMaxRectangles, rects); step *= 2) coarse = true;
  pending_ = std::move(rects);
  pendingCoarse_ = coarse;
  if (!pendingTimer_) send_pending();
}

gboolean WindowShape::on_pending(gpointer self) {
  auto* s = static_cast<WindowShape*>(self);
  s->pendingTimer_ = 0;
  s->send_pending();
  return G_SOURCE_REMOVE;
}

// Sends the latest shape unless the X server has been given its share of rectangles lately: then
// the shape waits (the window shows the frame within the shape it has) and goes when it may.
void WindowShape::send_pending() {
  if (pending_ == shown_) return;
  const gint64 now = g_get_monotonic_time();
  tokens_ = std::min(kRectanglesAtOnce, tokens_ + static_cast<double>(now - tokensAt_) * kRectanglesPerSecond / 1e6);
  tokensAt_ = now;
  const double n = static_cast<double>(std::max<std::size_t>(pending_.size(), 1));
  const bool complex = pending_.size() > kSimpleRectangles;
  gint64 waitUs = 0;
  if (complex) waitUs = std::max(waitUs, lastComplexAt_ + kComplexGapUs - now);
  if (tokens_ < n) waitUs = std::max(waitUs, static_cast<gint64>((n - tokens_) * 1e6 / kRectanglesPerSecond));
  if (waitUs > 0) {
    ++stats_.deferred;
    pendingTimer_ = g_timeout_add(static_cast<guint>(waitUs / 1000 + 1), &WindowShape::on_pending, this);
    return;
  }
  tokens_ -= n;
  if (complex) lastComplexAt_ = now;
  if (pendingCoarse_) ++stats_.coarse;

  // The X server keeps no pixels outside the shape, and shows what a new shape takes in with the
  // background (black) until it is painted again; GTK's paint of this frame went to the window
  // as it was, so that part is painted at once from the image (all of it for a complex shape).
  cairo_region_t* taken = nullptr;
  if (!complex && shown_.size() <= kSimpleRectangles) {
    auto region = [](const std::vector<Rect>& rects) {
      std::vector<cairo_rectangle_int_t> r;
      r.reserve(rects.size());
      for (const Rect& x : rects) r.push_back({x.x, x.y, x.width, x.height});
      return cairo_region_create_rectangles(r.data(), static_cast<int>(r.size()));
    };
    taken = region(pending_);
    cairo_region_t* old = region(shown_);
    cairo_region_subtract(taken, old);
    cairo_region_destroy(old);
  }
  shown_.swap(pending_);
  pending_.clear();
  send(&shown_);
  if (!taken) paint_directly(nullptr);
  else if (!cairo_region_is_empty(taken)) paint_directly(taken);
  if (taken) cairo_region_destroy(taken);
}

void WindowShape::paint_directly(const cairo_region_t* part) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!g || !buffer_ || !staged_) return;
  const int w = cairo_image_surface_get_width(buffer_), h = cairo_image_surface_get_height(buffer_);
  cairo_surface_t* target = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g),
                                                      GDK_VISUAL_XVISUAL(gdk_window_get_visual(g)), w, h);
  cairo_t* cr = cairo_create(target);
  if (part) {
    gdk_cairo_region(cr, part);
    cairo_clip(cr);
  }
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

void WindowShape::send(const std::vector<Rect>* rects) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!g) return;
  // Bands top to bottom, left to right in each, as the server's YXBanded wants them.
  const int n = rects ? static_cast<int>(rects->size()) : 0;
  std::vector<XRectangle> xr(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Rect& r = (*rects)[static_cast<size_t>(i)];
    xr[static_cast<size_t>(i)] = {r.x, r.y, r.width, r.height};
  }
  // The sync inside the trap: an error the request meets is caught here, never by GDK's default
  // handler (which ends the program).
  GdkDisplay* gd = gdk_window_get_display(g);
  gdk_x11_display_error_trap_push(gd);
  if (rects) {
    XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, xr.data(), n, ShapeSet,
                            YXBanded);
  } else {
    XShapeCombineMask(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), ShapeBounding, 0, 0, None, ShapeSet);
  }
  const gint64 sync = g_get_monotonic_time();
  XSync(GDK_WINDOW_XDISPLAY(g), False);
  stats_.syncUs += static_cast<std::uint64_t>(g_get_monotonic_time() - sync);
  if (const int code = gdk_x11_display_error_trap_pop(gd); code != 0) {
    if (stats_.errors++ == 0) g_warning("the window's shape met X error %d", code);
  }
  ++stats_.updates;
  stats_.rectangles = static_cast<std::size_t>(n);
}

}  // namespace purrbox::shell
