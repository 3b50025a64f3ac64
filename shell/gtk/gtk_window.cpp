// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#undef Status

#include "shell/gtk/gtk_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/engine_env.h"

namespace purrbox::shell {

namespace {

constexpr const char* kLocalPrefix = "purrbox://localhost";
const char* const kAllowList[] = {"purrbox://localhost/*", nullptr};

bool is_local(const char* uri) {
  if (!uri) return false;
  size_t n = std::strlen(kLocalPrefix);
  if (std::strncmp(uri, kLocalPrefix, n) != 0) return false;
  char next = uri[n];
  return next == '\0' || next == '/' || next == '?' || next == '#';
}

// An http or https address with a host, as GLib parses it (no shell, no command line).
bool is_web_address(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) && host &&
             *host != '\0';
  g_uri_unref(parsed);
  return web;
}

int rounded(double v) { return static_cast<int>(std::lround(v)); }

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

// How long after a press the page may still hand over its address. The engine lets a page's
// timers act for the user for one second; the rest is for a loaded machine.
constexpr gint64 kGestureLifetime = 5 * G_USEC_PER_SEC;

struct ReplyData {
  WebKitScriptMessageReply* reply;
  JSCContext* jsc;
  bool ok;
  std::string text;
};

}  // namespace

GtkShellWindow::GtkShellWindow(const WindowDefinition& def, WebKitWebContext* context, WebKitWebView* related,
                               bool automation, bool cpu_painting, BackendHost& host)
    : def_(def), host_(host) {
  def_resizable_ = def.resizable;
  maximizable_ = def.maximizable;
  minimizable_ = def.minimizable;
  alwaysOnTop_ = def.alwaysOnTop;

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, def.title.c_str());
  if (def.transparent) {
    if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_))))
      gtk_widget_set_visual(GTK_WIDGET(window_), v);
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
  }
  gtk_window_set_decorated(window_, def.decorations);
  gtk_window_set_deletable(window_, def.closable);
  gtk_window_set_keep_above(window_, def.alwaysOnTop);
  gtk_window_set_keep_below(window_, def.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(window_, def.skipTaskbar);
  gtk_window_set_skip_pager_hint(window_, def.skipTaskbar);
  gtk_window_set_focus_on_map(window_, def.focus);
  gtk_window_set_accept_focus(window_, def.focusable);
  if (def.visibleOnAllWorkspaces) gtk_window_stick(window_);
  if (def.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  if (def.x && def.y) gtk_window_move(window_, rounded(*def.x), rounded(*def.y));
  // GTK ignores gtk_window_resize on a window made non-resizable, yet the page sizes the cat
  // window: such a window stays resizable for GTK and is held at its size by equal minimum and
  // maximum hints, which set_size moves (the user still cannot resize it).
  gtk_window_set_default_size(window_, rounded(def.width), rounded(def.height));
  if (!def.resizable) pin_size(rounded(def.width), rounded(def.height));
  if (def.resizable && (def.minWidth || def.minHeight || def.maxWidth || def.maxHeight)) {
    GdkGeometry g{};
    int mask = 0;
    if (def.minWidth || def.minHeight) {
      g.min_width = rounded(def.minWidth.value_or(0));
      g.min_height = rounded(def.minHeight.value_or(0));
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (def.maxWidth || def.maxHeight) {
      g.max_width = rounded(def.maxWidth.value_or(G_MAXSHORT));
      g.max_height = rounded(def.maxHeight.value_or(G_MAXSHORT));
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window_, nullptr, &g, static_cast<GdkWindowHints>(mask));
  }

  // One user content manager per view: its handler knows which window sent a message.
  ucm_ = webkit_user_content_manager_new();
  g_signal_connect(ucm_, "script-message-with-reply-received::purrbox", G_CALLBACK(&GtkShellWindow::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm_, kBridgeHandler, kBridgeWorld);
  WebKitUserScript* relay = webkit_user_script_new_for_world(relay_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                                             kAllowList, nullptr);
  webkit_user_content_manager_add_script(ucm_, relay);
  webkit_user_script_unref(relay);
  std::string global = page_global_script(def.label);
  WebKitUserScript* page = webkit_user_script_new(global.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAllowList, nullptr);
  webkit_user_content_manager_add_script(ucm_, page);
  webkit_user_script_unref(page);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, def.devtools.value_or(false));
  // Each window shows one page for its whole life: nothing to go back to.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, !def.javascriptDisabled);
  if (def.userAgent) webkit_settings_set_user_agent(settings, def.userAgent->c_str());
  if (const char* c = std::getenv("PURRBOX_CONSOLE"); c && std::strcmp(c, "1") == 0)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  // Composited, a page's layers are textures of the software rasterizer, held in the web process
  // also while the window is hidden (some 40 MiB for the preference window once its sections were
  // seen). An opaque window paints as well without them; a transparent one needs them, since
  // moving content on a clear background leaves trails there.
  if (cpu_painting && !def.transparent)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  if (related) {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", ucm_,
                                         "settings", settings, "is-controlled-by-automation", automation, nullptr));
  } else {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm_,
                                         "settings", settings, "is-controlled-by-automation", automation, nullptr));
  }
  g_object_unref(settings);
  if (def.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  } else if (def.backgroundColor) {
    GdkRGBA c{def.backgroundColor->r / 255.0, def.backgroundColor->g / 255.0, def.backgroundColor->b / 255.0,
              def.backgroundColor->a / 255.0};
    webkit_web_view_set_background_color(view_, &c);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkShellWindow::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&GtkShellWindow::on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkShellWindow::on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkShellWindow::on_web_process_terminated), this);
  for (const char* input : {"button-press-event", "key-press-event", "touch-event"})
    g_signal_connect(view_, input, G_CALLBACK(&GtkShellWindow::on_user_input), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkShellWindow::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkShellWindow::on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkShellWindow::on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkShellWindow::on_focus), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkShellWindow::on_configure), this);

  // A window manager that frames the window reads its input shape when it takes the window on:
  // a shape set while the window was hidden is given again once it is on screen.
  g_signal_connect(window_, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* w = static_cast<GtkShellWindow*>(self);
                     if (w->ignoreCursor_) w->apply_input_shape();
                     return FALSE;
                   }),
                   this);

  // Realize now so hidden windows have a GdkWindow (monitor, position and input-shape queries).
  gtk_widget_realize(GTK_WIDGET(window_));
  // A compositing X server fills a newly mapped window's picture from what lies below it, opaque,
  // until the window's background or its first paint covers it: the cat window would flash a solid
  // copy of the desktop for the time the page takes to paint. A transparent background pixel
  // makes the server clear it instead.
  if (def.transparent) {
    if (GdkWindow* g = gdk(); g && GDK_IS_X11_WINDOW(g))
      XSetWindowBackground(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), 0);
    shape_ = std::make_unique<WindowShape>(window_, def.label);
  }
  if (def.maximized) gtk_window_maximize(window_);
  if (def.fullscreen) gtk_window_fullscreen(window_);
  if (def.visible) gtk_widget_show(GTK_WIDGET(window_));
}

GtkShellWindow::~GtkShellWindow() {
  if (reloadSource_) g_source_remove(reloadSource_);
  shape_.reset();
  // Torn down with the shell: nobody is left to hear about it.
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (ucm_) g_signal_handlers_disconnect_by_data(ucm_, this);
  if (!destroyed_ && window_) gtk_widget_destroy(GTK_WIDGET(window_));
  if (window_) g_object_unref(window_);
  if (ucm_) g_object_unref(ucm_);
}

void GtkShellWindow::load(const std::string& uri) {
  deferred_.clear();
  webkit_web_view_load_uri(view_, uri.c_str());
}

void GtkShellWindow::load_deferred() {
  if (deferred_.empty() || destroyed_) return;
  std::string uri = std::move(deferred_);
  load(uri);
}

void GtkShellWindow::run_in_bridge_world(const std::string& script) {
  if (destroyed_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), kBridgeWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

int GtkShellWindow::scale() const { return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1; }

GdkWindow* GtkShellWindow::gdk() const { return window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr; }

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
  Monitor r;
  int s = gdk_monitor_get_scale_factor(m);
  GdkRectangle geo, work;
  gdk_monitor_get_geometry(m, &geo);
  gdk_monitor_get_workarea(m, &work);
  if (const char* model = gdk_monitor_get_model(m)) r.name = model;
  r.position = {geo.x * s, geo.y * s};
  r.size = {static_cast<std::uint32_t>(geo.width * s), static_cast<std::uint32_t>(geo.height * s)};
  r.workPosition = {work.x * s, work.y * s};
  r.workSize = {static_cast<std::uint32_t>(work.width * s), static_cast<std::uint32_t>(work.height * s)};
  r.scaleFactor = s;
  return std::optional<Monitor>(r);
}

Result<std::string> GtkShellWindow::title() const {
  if (destroyed_) return Result<std::string>::failure("window destroyed");
  const char* t = gtk_window_get_title(window_);
  return std::string(t ? t : "");
}

bool GtkShellWindow::is_visible() const { return !destroyed_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }
bool GtkShellWindow::is_focused() const { return !destroyed_ && gtk_window_is_active(window_); }
bool GtkShellWindow::is_decorated() const { return !destroyed_ && gtk_window_get_decorated(window_); }
bool GtkShellWindow::is_closable() const { return !destroyed_ && gtk_window_get_deletable(window_); }
bool GtkShellWindow::is_maximized() const { return !destroyed_ && gtk_window_is_maximized(window_); }
bool GtkShellWindow::is_minimized() const {
  GdkWindow* g = gdk();
  return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED);
}
bool GtkShellWindow::is_fullscreen() const {
  GdkWindow* g = gdk();
  return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
}
bool GtkShellWindow::is_skip_taskbar() const { return !destroyed_ && gtk_window_get_skip_taskbar_hint(window_); }
bool GtkShellWindow::is_enabled() const { return !destroyed_ && gtk_widget_get_sensitive(GTK_WIDGET(window_)); }

Theme GtkShellWindow::theme() const {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  if (name && std::strstr(name, "dark")) dark = TRUE;
  g_free(name);
  return dark ? Theme::Dark : Theme::Light;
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

Status GtkShellWindow::set_title(const std::string& title) {
  if (destroyed_) return Status::failure("window destroyed");
  gtk_window_set_title(window_, title.c_str());
  return {};
}

Status GtkShellWindow::show() {
  if (destroyed_) return Status::failure("window destroyed");
  load_deferred();
  gtk_widget_show(GTK_WIDGET(window_));
  // Showing a minimized window brings it back.
  if (is_minimized()) gtk_window_deiconify(window_);
  return {};
}

Status GtkShellWindow::hide() {
  if (destroyed_) return Status::failure("window destroyed");
  gtk_widget_hide(GTK_WIDGET(window_));
  askedPositionAt_ = askedSizeAt_ = 0;
  return {};
}

Status GtkShellWindow::set_focus() {
  if (destroyed_) return Status::failure("window destroyed");
  load_deferred();
  gtk_window_present(window_);
  return {};
}

Status GtkShellWindow::minimize() {
  if (destroyed_) return Status::failure("window destroyed");
  gtk_window_iconify(window_);
  return {};
}

Status GtkShellWindow::toggle_maximize() {
  if (destroyed_) return Status::failure("window destroyed");
  if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
  else if (maximizable_ && def_resizable_) gtk_window_maximize(window_);
  return {};
}

Status GtkShellWindow::set_always_on_top(bool on) {
  if (destroyed_) return Status::failure("window destroyed");
  alwaysOnTop_ = on;
  gtk_window_set_keep_above(window_, on);
  return {};
}

Status GtkShellWindow::set_skip_taskbar(bool on) {
  if (destroyed_) return Status::failure("window destroyed");
  gtk_window_set_skip_taskbar_hint(window_, on);
  gtk_window_set_skip_pager_hint(window_, on);
  return {};
}

Status GtkShellWindow::set_ignore_cursor_events(bool on) {
  GdkWindow* g = gdk();
  if (!g) return Status::failure("window not realized");
  ignoreCursor_ = on;
  apply_input_shape();
  return {};
}

void GtkShellWindow::apply_input_shape() {
  GdkWindow* g = gdk();
  if (!g) return;
  // Cleared first, so the window manager hears of a change even when the shape is the same.
  gdk_window_input_shape_combine_region(g, nullptr, 0, 0);
  if (ignoreCursor_) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(g, empty, 0, 0);
    cairo_region_destroy(empty);
  }
}

namespace {
bool pointer_root(int& x, int& y) {
  GdkDevice* p = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  if (!p) return false;
  gdk_device_get_position(p, nullptr, &x, &y);
  return true;
}

// The mouse button held down now (1 to 5), or 0. A drag starts from a held button: without one
// the window manager would carry the window until some later click.
guint held_button() {
  GdkDevice* p = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  if (!p) return 0;
  GdkModifierType mask{};
  gdk_device_get_state(p, gdk_get_default_root_window(), nullptr, &mask);
  const GdkModifierType buttons[] = {GDK_BUTTON1_MASK, GDK_BUTTON2_MASK, GDK_BUTTON3_MASK, GDK_BUTTON4_MASK,
                                     GDK_BUTTON5_MASK};
  for (guint i = 0; i < 5; ++i)
    if (mask & buttons[i]) return i + 1;
  return 0;
}
}  // namespace

Status GtkShellWindow::start_dragging() {
  int x = 0, y = 0;
  if (destroyed_ || !pointer_root(x, y)) return Status::failure("no pointer");
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) return Status::failure("window " + label() + " is not visible");
  guint button = held_button();
  if (!button) return Status::failure("no mouse button is held");
  askedPositionAt_ = 0;  // the window manager moves it from here on
  gtk_window_begin_move_drag(window_, static_cast<gint>(button), x, y, GDK_CURRENT_TIME);
  return {};
}

Status GtkShellWindow::start_resize_dragging(ResizeDirection d) {
  int x = 0, y = 0;
  if (destroyed_ || !pointer_root(x, y)) return Status::failure("no pointer");
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) return Status::failure("window " + label() + " is not visible");
  guint button = held_button();
  if (!button) return Status::failure("no mouse button is held");
  GdkWindowEdge edge = GDK_WINDOW_EDGE_EAST;
  switch (d) {
    case ResizeDirection::East: edge = GDK_WINDOW_EDGE_EAST; break;
    case ResizeDirection::North: edge = GDK_WINDOW_EDGE_NORTH; break;
    case ResizeDirection::NorthEast: edge = GDK_WINDOW_EDGE_NORTH_EAST; break;
    case ResizeDirection::NorthWest: edge = GDK_WINDOW_EDGE_NORTH_WEST; break;
    case ResizeDirection::South: edge = GDK_WINDOW_EDGE_SOUTH; break;
    case ResizeDirection::SouthEast: edge = GDK_WINDOW_EDGE_SOUTH_EAST; break;
    case ResizeDirection::SouthWest: edge = GDK_WINDOW_EDGE_SOUTH_WEST; break;
    case ResizeDirection::West: edge = GDK_WINDOW_EDGE_WEST; break;
  }
  askedPositionAt_ = askedSizeAt_ = 0;
  gtk_window_begin_resize_drag(window_, edge, static_cast<gint>(button), x, y, GDK_CURRENT_TIME);
  return {};
}

Status GtkShellWindow::request_close() {
  if (destroyed_) return Status::failure("window destroyed");
  gtk_window_close(window_);
  return {};
}

void GtkShellWindow::eval_main_world(const std::string& script, EvalDone done) {
  if (destroyed_) return done(Result<nlohmann::json>::failure("window destroyed"));
  // A view that has loaded nothing yet would never answer.
  if (!deferred_.empty()) return done(Result<nlohmann::json>::failure("page not loaded yet"));
  auto* heap = new EvalDone(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* src, GAsyncResult* res, gpointer p) {
        std::unique_ptr<EvalDone> cb(static_cast<EvalDone*>(p));
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (!v) {
          std::string msg = err ? err->message : "script failed";
          if (err) g_error_free(err);
          (*cb)(Result<nlohmann::json>::failure(msg));
          return;
        }
        nlohmann::json out;
        if (!jsc_value_is_undefined(v)) {
          char* text = jsc_value_to_json(v, 0);
          out = text ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
          if (out.is_discarded()) out = nullptr;
          g_free(text);
        }
        g_object_unref(v);
        (*cb)(out);
      },
      heap);
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  WindowEvent e(WindowEventKind::CloseRequested);
  w->host_.window_event(*w, e);
  return e.close_prevented() ? TRUE : FALSE;
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (w->destroyed_) return;
  w->destroyed_ = true;
  WindowEvent e(WindowEventKind::Destroyed);
  w->host_.window_event(*w, e);
}

gboolean GtkShellWindow::on_focus(GtkWidget*, GdkEventFocus* ev, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  WindowEvent e(ev->in ? WindowEventKind::Focused : WindowEventKind::Blurred);
  w->host_.window_event(*w, e);
  return FALSE;
}

gboolean GtkShellWindow::on_user_input(GtkWidget*, GdkEvent* event, gpointer self) {
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type != GDK_BUTTON_PRESS && type != GDK_KEY_PRESS && type != GDK_TOUCH_BEGIN) return FALSE;
  auto* w = static_cast<GtkShellWindow*>(self);
  w->gestureAt_ = g_get_monotonic_time();
  w->gestureSpent_ = false;
  return FALSE;
}

// Pages never open windows of their own. A web address the user clicked goes to the desktop's
// browser instead; every other scheme (javascript:, file:, our own) and every request that no
// click made goes nowhere. The engine counts every open a click's handler makes, and those of
// the timers it sets, as the user's: the desktop gets one address per press in this window.
void GtkShellWindow::hand_to_desktop(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!webkit_navigation_action_is_user_gesture(action) || !is_web_address(uri)) return;
  if (gestureSpent_ || g_get_monotonic_time() - gestureAt_ > kGestureLifetime) {
    std::fprintf(stderr, "purrbox: window %s opens one web address per click: refused %s\n", def_.label.c_str(), uri);
    return;
  }
  gestureSpent_ = true;
  GAppLaunchContext* ctx = launch_context_for_desktop();
  g_app_info_launch_default_for_uri_async(uri, ctx, nullptr, nullptr, nullptr);
  g_object_unref(ctx);
}

// window.open() asks here, a link with a target through the policy decision: both end here.
GtkWidget* GtkShellWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  static_cast<GtkShellWindow*>(self)->hand_to_desktop(action);
  return nullptr;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                          gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    static_cast<GtkShellWindow*>(self)->hand_to_desktop(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* a =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(a));
    // The UI process cannot tell a frame's navigation from the top document's here, so every
    // navigation stays on the local origin (blank frames aside).
    if (!is_local(uri) && !(uri && (std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(r));
    if (webkit_response_policy_decision_is_main_frame_main_resource(r) && !is_local(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void GtkShellWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (event == WEBKIT_LOAD_STARTED) w->host_.page_loading(w->def_.label);
  if (event == WEBKIT_LOAD_FINISHED) w->host_.page_loaded(w->def_.label);
}

namespace {
constexpr int kCrashReloadsPerMinute = 3;
constexpr gint64 kMinute = 60 * G_USEC_PER_SEC;
}  // namespace

void GtkShellWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                               gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  std::fprintf(stderr, "purrbox: the web process of window %s ended (%s); loading its page again\n",
               w->def_.label.c_str(),
               reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
               : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? "ended by the shell"
                                                                 : "crashed");
  w->reload_after_crash();
}

void GtkShellWindow::reload_after_crash() {
  if (destroyed_ || reloadSource_) return;
  const gint64 now = g_get_monotonic_time();
  std::erase_if(crashReloads_, [&](gint64 t) { return now - t >= kMinute; });
  // A page that keeps crashing its process waits until the oldest reload is a minute old.
  const gint64 wait = static_cast<int>(crashReloads_.size()) < kCrashReloadsPerMinute ? 0
                                                                                      : crashReloads_.front() + kMinute - now;
  reloadSource_ = g_timeout_add(
      static_cast<guint>(std::max<gint64>(wait, 0) / 1000),
      +[](gpointer self) -> gboolean {
        auto* w = static_cast<GtkShellWindow*>(self);
        w->reloadSource_ = 0;
        if (w->destroyed_) return G_SOURCE_REMOVE;
        w->crashReloads_.push_back(g_get_monotonic_time());
        const char* uri = webkit_web_view_get_uri(w->view_);
        if (uri && is_local(uri)) {
          webkit_web_view_reload(w->view_);
        } else {
          w->load(std::string(kLocalPrefix) + (w->def_.url.value.starts_with("/") ? "" : "/") + w->def_.url.value);
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean GtkShellWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (w->firstMessage_) std::exchange(w->firstMessage_, nullptr)();
  // The sender: this view (own content manager), its label from our record, its origin from the
  // top document the view shows; the isolated world is injected into local top frames only.
  bool local = is_local(webkit_web_view_get_uri(w->view_));
  webkit_script_message_reply_ref(reply);
  JSCContext* jsc = jsc_value_get_context(value);
  g_object_ref(jsc);
  Reply r([reply, jsc](bool ok, std::string text) {
    auto* data = new ReplyData{reply, jsc, ok, std::move(text)};
    // Answers may come from any thread; WebKit is touched on the main thread only.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer p) -> gboolean {
          auto* d = static_cast<ReplyData*>(p);
          if (d->ok) {
            // The relay splices this JSON text into its reply unparsed.
            JSCValue* v = jsc_value_new_string(d->jsc, d->text.c_str());
            webkit_script_message_reply_return_value(d->reply, v);
            g_object_unref(v);
          } else {
            // As a JSON text: a C string would end at the first NUL of, say, a refused name.
            const std::string error = nlohmann::json(d->text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            webkit_script_message_reply_return_error_message(d->reply, error.c_str());
          }
          return G_SOURCE_REMOVE;
        },
        data,
        +[](gpointer p) {
          auto* d = static_cast<ReplyData*>(p);
          webkit_script_message_reply_unref(d->reply);
          g_object_unref(d->jsc);
          delete d;
        });
  });
  if (!jsc_value_is_string(value)) {
    r.reject("invalid message");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  w->host_.page_message(w->def_.label, local, message, std::move(r));
  return TRUE;
}

}  // namespace purrbox::shell
