// One native window with its web view, as the shell, the hooks and the plugins see it. Backends
// (GTK, headless) implement it; every call runs on the main (event-loop) thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/types.h"

namespace purrbox::shell {

enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

enum class Theme { Light, Dark };

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  // Reads. Sizes and positions are physical pixels.
  virtual Result<PhysicalSize> outer_size() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<PhysicalPosition> inner_position() const = 0;
  virtual Result<double> scale_factor() const = 0;
  // nullopt inside: the window has no current monitor.
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;
  virtual Result<std::string> title() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual bool is_skip_taskbar() const = 0;
  virtual bool is_enabled() const = 0;
  virtual Theme theme() const = 0;

  // Operations. A logical value is converted with this window's scale factor.
  virtual Status set_position(const Position& position) = 0;
  // Works for non-resizable windows too (the page sizes the cat window).
  virtual Status set_size(const Size& size) = 0;
  virtual Status set_title(const std::string& title) = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status minimize() = 0;
  virtual Status toggle_maximize() = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_skip_taskbar(bool on) = 0;
  // Clicks pass through the window while on.
  virtual Status set_ignore_cursor_events(bool on) = 0;
  virtual Status start_dragging() = 0;
  virtual Status start_resize_dragging(ResizeDirection direction) = 0;
  // Sends a close request through the window-event hooks (which may prevent it).
  virtual Status request_close() = 0;

  // Runs a script in the page's main world; `done` gets the JSON value it evaluated to (a promise
  // is awaited) or an error text. For the test control channel; pages cannot reach it.
  using EvalDone = std::function<void(Result<nlohmann::json>)>;
  virtual void eval_main_world(const std::string& script, EvalDone done) = 0;
};

// Window events handed to the window-event hooks.
enum class WindowEventKind { CloseRequested, Destroyed, Focused, Blurred, Moved, Resized, ScaleFactorChanged };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Only meaningful for CloseRequested: the window stays.
  void prevent_close() { prevented_ = true; }
  bool close_prevented() const { return prevented_; }

 private:
  WindowEventKind kind_;
  bool prevented_ = false;
};

}  // namespace purrbox::shell
