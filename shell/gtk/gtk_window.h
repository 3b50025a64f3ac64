// A GTK toplevel with its WebKit view, its own user content manager and the bridge scripts. Its
// geometry, its navigation policy and its reload after a crash have files of their own beside
// gtk_window.cpp (gtk_window_geometry.cpp, gtk_window_navigation.cpp, gtk_window_crash.cpp).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/window_definition.h"
#include "shell/core/backend.h"
#include "shell/gtk/gtk_shape.h"

namespace purrbox::shell {

class GtkShellWindow final : public Window {
 public:
  // `cpu_painting`: no GPU, so the engine paints on the CPU and composites through a software
  // GL rasterizer.
  GtkShellWindow(const WindowDefinition& def, WebKitWebContext* context, WebKitWebView* related, bool automation,
                 bool cpu_painting, BackendHost& host);
  ~GtkShellWindow() override;

  void load(const std::string& uri);
  // Keeps the page for later: it loads on load_deferred(), or as soon as the window is shown.
  void defer_load(const std::string& uri) { deferred_ = uri; }
  void load_deferred();
  // Runs `fn` once, when the page sends its first bridge message.
  void on_first_message(std::function<void()> fn) { firstMessage_ = std::move(fn); }
  void run_in_bridge_world(const std::string& script);
  WebKitWebView* view() const { return view_; }
  GtkWindow* gtk() const { return window_; }
  bool destroyed() const { return destroyed_; }
  const WindowDefinition& definition() const { return def_; }

  const std::string& label() const override { return def_.label; }
  Result<PhysicalSize> outer_size() const override;
  Result<PhysicalSize> inner_size() const override;
  Result<PhysicalPosition> outer_position() const override;
  Result<PhysicalPosition> inner_position() const override;
  Result<double> scale_factor() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Result<std::string> title() const override;
  bool is_visible() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override { return def_resizable_; }
  bool is_maximizable() const override { return maximizable_; }
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override;
  bool is_maximized() const override;
  bool is_minimized() const override;
  bool is_fullscreen() const override;
  bool is_always_on_top() const override { return alwaysOnTop_; }
  bool is_skip_taskbar() const override;
  bool is_enabled() const override;
  Theme theme() const override;
  Status set_position(const Position& position) override;
  Status set_size(const Size& size) override;
  Status set_title(const std::string& title) override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status minimize() override;
  Status toggle_maximize() override;
  Status set_always_on_top(bool on) override;
  Status set_skip_taskbar(bool on) override;
  Status set_ignore_cursor_events(bool on) override;
  Status start_dragging() override;
  Status start_resize_dragging(ResizeDirection direction) override;
  Status request_close() override;
  void eval_main_world(const std::string& script, EvalDone done) override;

 private:
  int scale() const;
  // Holds the window at w x h logical pixels (non-resizable windows).
  void pin_size(int w, int h);
  // Empty input shape while ignoring cursor events, the full window otherwise.
  void apply_input_shape();
  GdkWindow* gdk() const;
  // A move or resize asked of a mapped window, while the window manager has yet to carry it out.
  bool places_itself() const;
  bool asking_position() const;
  bool asking_size() const;
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  // A press of a mouse button, a key or a touch in the view: a new user gesture.
  static gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer self);
  // Gives a web address the page opened in a new window to the desktop's browser.
  void hand_to_desktop(WebKitNavigationAction* action);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  // Loads the page again after its web process ended, a few times a minute at most.
  void reload_after_crash();
  static gboolean on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);

  WindowDefinition def_;
  BackendHost& host_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* ucm_ = nullptr;
  bool destroyed_ = false;
  bool def_resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool alwaysOnTop_ = false;
  bool ignoreCursor_ = false;
  gint64 gestureAt_ = 0;       // monotonic time of the last press in the view
  bool gestureSpent_ = true;   // that press has had its address handed over
  std::vector<gint64> crashReloads_;  // monotonic times of the reloads in the last minute
  guint reloadSource_ = 0;
  std::string deferred_;
  std::function<void()> firstMessage_;
  // The last position (frame, logical) and size (client, logical) asked of the mapped window and
  // when: the reads answer them until the window manager's geometry shows them.
  std::unique_ptr<WindowShape> shape_;  // transparent windows: their pixels, without a compositor
  GdkPoint askedPosition_{};
  GdkPoint askedSize_{};
  gint64 askedPositionAt_ = 0;
  gint64 askedSizeAt_ = 0;
};

// The live windows of a GTK backend, in creation order (for the test control channel).
std::vector<GtkShellWindow*> backend_windows(Backend& backend);

}  // namespace purrbox::shell
