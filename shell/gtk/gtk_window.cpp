// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#undef Status

#include "shell/gtk/gtk_window.h"
#include "shell/gtk/gtk_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/download_policy.h"
#include "shell/gtk/engine_env.h"

namespace purrbox::shell {

using gtk_common::is_local;
using gtk_common::rounded;

namespace {

const char* const kAllowList[] = {"purrbox://localhost/*", nullptr};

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
  trim_context_menu(view_);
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
  // A window mapped again without a position is placed anew by the window manager (the cat in
  // the middle of the screen): asked for the place it leaves, it comes back there. A move asked
  // while it is hidden replaces that place.
  const bool keepPlace = places_itself();
  GdkPoint place = askedPosition_;
  if (keepPlace && !asking_position()) {
    GdkRectangle r;
    gdk_window_get_frame_extents(gdk(), &r);
    place = {r.x, r.y};
  }
  gtk_widget_hide(GTK_WIDGET(window_));
  askedPositionAt_ = askedSizeAt_ = 0;
  if (keepPlace) gtk_window_move(window_, place.x, place.y);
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

void GtkShellWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (event == WEBKIT_LOAD_STARTED) w->host_.page_loading(w->def_.label);
  if (event == WEBKIT_LOAD_FINISHED) w->host_.page_loaded(w->def_.label);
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
