// GtkShellWindow's geometry: what the reads answer while the window manager catches up with a
// move or resize, the current monitor, and the moves and resizes themselves.
// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#undef Status

#include "shell/gtk/gtk_window.h"

#include <algorithm>

#include "shell/gtk/gtk_common.h"

namespace purrbox::shell {

using gtk_common::rounded;

namespace {

// The window manager's borders around a window (left + right, top + bottom, logical pixels) when
// it names them; `b` is left alone otherwise.
void frame_borders(GdkWindow* g, GdkPoint& b) {
  if (!GDK_IS_X11_WINDOW(g)) return;
  GdkDisplay* gd = gdk_window_get_display(g);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(gd);
  int got = XGetWindowProperty(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g),
                               gdk_x11_get_xatom_by_name_for_display(gd, "_NET_FRAME_EXTENTS"), 0, 4, False,
                               XA_CARDINAL, &type, &format, &n, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gd);
  if (got == Success && data && type == XA_CARDINAL && format == 32 && n == 4) {
    const auto* v = reinterpret_cast<const long*>(data);
    int s = gdk_window_get_scale_factor(g);
    b = {static_cast<int>(v[0] + v[1]) / s, static_cast<int>(v[2] + v[3]) / s};
  }
  if (data) XFree(data);
}

// How long reads answer a move or resize asked of a mapped window when the window manager's
// geometry has not come to it: one it placed elsewhere is then taken as it placed it.
constexpr gint64 kAskedLifetime = 2 * G_USEC_PER_SEC;

}  // namespace

// The X server's geometry of a mapped window lags a move or resize until the window manager has
// carried it out; a page reads it right after asking (to keep the cat in the screen), so until
// then the reads answer what was asked, as a synchronous move would.
// A hidden window answers what it will take from GTK itself; a maximized or fullscreen one keeps
// the window manager's geometry.
bool GtkShellWindow::places_itself() const {
  return gtk_widget_get_mapped(GTK_WIDGET(window_)) && !is_maximized() && !is_fullscreen();
}

bool GtkShellWindow::asking_position() const {
  return askedPositionAt_ && g_get_monotonic_time() - askedPositionAt_ < kAskedLifetime;
}

bool GtkShellWindow::asking_size() const {
  return askedSizeAt_ && g_get_monotonic_time() - askedSizeAt_ < kAskedLifetime;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  GdkWindow* g = w->gdk();
  if (!g || (!w->askedPositionAt_ && !w->askedSizeAt_)) return FALSE;
  GdkRectangle r;
  gdk_window_get_frame_extents(g, &r);
  if (r.x == w->askedPosition_.x && r.y == w->askedPosition_.y) w->askedPositionAt_ = 0;
  if (gdk_window_get_width(g) == w->askedSize_.x && gdk_window_get_height(g) == w->askedSize_.y) w->askedSizeAt_ = 0;
  return FALSE;
}

Result<PhysicalSize> GtkShellWindow::outer_size() const {
  if (destroyed_) return Result<PhysicalSize>::failure("window destroyed");
  int s = scale();
  if (GdkWindow* g = gdk(); g && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle r;
    gdk_window_get_frame_extents(g, &r);
    if (asking_size()) {
      // The frame keeps its borders around the client size asked for. The window manager's own
      // figure for them holds through a resize; two reads of the geometry would race it.
      GdkPoint b{r.width - gdk_window_get_width(g), r.height - gdk_window_get_height(g)};
      frame_borders(g, b);
      r.width = askedSize_.x + b.x;
      r.height = askedSize_.y + b.y;
    }
    return PhysicalSize{static_cast<std::uint32_t>(r.width * s), static_cast<std::uint32_t>(r.height * s)};
  }
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return PhysicalSize{static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)};
}

Result<PhysicalSize> GtkShellWindow::inner_size() const {
  if (destroyed_) return Result<PhysicalSize>::failure("window destroyed");
  int w = 0, h = 0, s = scale();
  gtk_window_get_size(window_, &w, &h);
  if (asking_size() && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    w = askedSize_.x;
    h = askedSize_.y;
  }
  return PhysicalSize{static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)};
}

Result<PhysicalPosition> GtkShellWindow::outer_position() const {
  if (destroyed_) return Result<PhysicalPosition>::failure("window destroyed");
  int s = scale();
  if (GdkWindow* g = gdk(); g && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    if (asking_position()) return PhysicalPosition{askedPosition_.x * s, askedPosition_.y * s};
    GdkRectangle r;
    gdk_window_get_frame_extents(g, &r);
    return PhysicalPosition{r.x * s, r.y * s};
  }
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return PhysicalPosition{x * s, y * s};
}

Result<PhysicalPosition> GtkShellWindow::inner_position() const {
  if (destroyed_) return Result<PhysicalPosition>::failure("window destroyed");
  int s = scale(), x = 0, y = 0;
  if (GdkWindow* g = gdk(); g && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    gdk_window_get_origin(g, &x, &y);
    if (asking_position()) {
      // The client keeps its place in the frame.
      GdkRectangle r;
      gdk_window_get_frame_extents(g, &r);
      x += askedPosition_.x - r.x;
      y += askedPosition_.y - r.y;
    }
  } else {
    gtk_window_get_position(window_, &x, &y);
  }
  return PhysicalPosition{x * s, y * s};
}

Result<double> GtkShellWindow::scale_factor() const {
  if (destroyed_) return Result<double>::failure("window destroyed");
  return static_cast<double>(scale());
}

Result<std::optional<Monitor>> GtkShellWindow::current_monitor() const {
  if (destroyed_) return Result<std::optional<Monitor>>::failure("window destroyed");
  GdkWindow* g = gdk();
  if (!g) return std::optional<Monitor>();
  GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(g), g);
  if (!m) return std::optional<Monitor>();
  return std::optional<Monitor>(gtk_common::monitor_record(m));
}

Status GtkShellWindow::set_position(const Position& p) {
  if (destroyed_) return Status::failure("window destroyed");
  int s = scale(), x = 0, y = 0;
  // GDK positions are in logical (scaled) units.
  if (auto* l = std::get_if<LogicalPosition>(&p)) {
    x = rounded(l->x);
    y = rounded(l->y);
  } else {
    auto ph = std::get<PhysicalPosition>(p);
    x = rounded(ph.x / static_cast<double>(s));
    y = rounded(ph.y / static_cast<double>(s));
  }
  gtk_window_move(window_, x, y);
  if (places_itself()) {
    askedPosition_ = {x, y};
    askedPositionAt_ = g_get_monotonic_time();
  }
  return {};
}

Status GtkShellWindow::set_size(const Size& size) {
  if (destroyed_) return Status::failure("window destroyed");
  int s = scale(), w = 0, h = 0;
  if (auto* l = std::get_if<LogicalSize>(&size)) {
    w = rounded(l->width);
    h = rounded(l->height);
  } else {
    auto ph = std::get<PhysicalSize>(size);
    w = rounded(ph.width / static_cast<double>(s));
    h = rounded(ph.height / static_cast<double>(s));
  }
  if (w < 1 || h < 1) return Status::failure("size must be positive");
  if (!def_resizable_) {
    w = std::max(w, rounded(def_.minWidth.value_or(1)));
    h = std::max(h, rounded(def_.minHeight.value_or(1)));
    pin_size(w, h);
  } else {
    // GTK keeps a resizable window within its hints.
    int minW = rounded(def_.minWidth.value_or(1)), minH = rounded(def_.minHeight.value_or(1));
    w = std::clamp(w, minW, std::max(minW, rounded(def_.maxWidth.value_or(G_MAXSHORT))));
    h = std::clamp(h, minH, std::max(minH, rounded(def_.maxHeight.value_or(G_MAXSHORT))));
  }
  gtk_window_resize(window_, w, h);
  if (places_itself()) {
    askedSize_ = {w, h};
    askedSizeAt_ = g_get_monotonic_time();
  }
  return {};
}

void GtkShellWindow::pin_size(int w, int h) {
  GdkGeometry g{};
  g.min_width = g.max_width = w;
  g.min_height = g.max_height = h;
  gtk_window_set_geometry_hints(window_, nullptr, &g, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

}  // namespace purrbox::shell
