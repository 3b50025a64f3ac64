// An in-memory backend for unit tests: windows are records, monitors and the pointer are fixtures,
// the loop is a task queue. Tests drive pages by calling Shell::page_message with a label.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/backend.h"

namespace purrbox::shell {

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(const WindowDefinition& definition, class HeadlessBackend& backend);

  // Fixture state, public so tests can arrange and inspect it.
  std::string label_;
  std::string title_;
  PhysicalPosition position{0, 0};
  PhysicalSize size{0, 0};
  PhysicalSize minSize{0, 0};
  double scale = 1.0;
  bool visible = false, focused = false, decorated = true, resizable = true, maximizable = true,
       minimizable = true, closable = true, maximized = false, minimized = false, fullscreen = false,
       alwaysOnTop = false, skipTaskbar = false, ignoreCursor = false;
  std::optional<std::size_t> monitorIndex = 0;  // into the backend's monitors; nullopt: none
  // Failure switches for the hooks' error paths.
  bool failSize = false, failScale = false, failMonitor = false, failMove = false, failHide = false;
  std::vector<Position> moves;  // every accepted set_position, as asked
  std::vector<std::string> evaluated;

  const std::string& label() const override { return label_; }
  Result<PhysicalSize> outer_size() const override;
  Result<PhysicalSize> inner_size() const override;
  Result<PhysicalPosition> outer_position() const override;
  Result<PhysicalPosition> inner_position() const override;
  Result<double> scale_factor() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Result<std::string> title() const override { return title_; }
  bool is_visible() const override { return visible; }
  bool is_focused() const override { return focused; }
  bool is_decorated() const override { return decorated; }
  bool is_resizable() const override { return resizable; }
  bool is_maximizable() const override { return maximizable; }
  bool is_minimizable() const override { return minimizable; }
  bool is_closable() const override { return closable; }
  bool is_maximized() const override { return maximized; }
  bool is_minimized() const override { return minimized; }
  bool is_fullscreen() const override { return fullscreen; }
  bool is_always_on_top() const override { return alwaysOnTop; }
  bool is_skip_taskbar() const override { return skipTaskbar; }
  bool is_enabled() const override { return true; }
  Theme theme() const override { return Theme::Light; }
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
  HeadlessBackend& backend_;
};

// No popups and no tray icons; accelerator texts are accepted unless a test refuses them.
class HeadlessDesktop final : public DesktopParts {
 public:
  std::vector<std::string> refusedAccelerators;
  bool accelerator_valid(std::string_view accelerator) const override;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend();

  // Fixtures.
  std::vector<Monitor> monitorList;
  PhysicalPosition cursor{0, 0};
  // Labels whose window creation fails.
  std::vector<std::string> failCreate;
  // Channel messages delivered, per label, in order (the JSON detail texts).
  std::map<std::string, std::vector<std::string>> delivered;
  // Set by quit(); run() returns it.
  std::optional<int> exitCode;
  HeadlessDesktop desktopParts;

  HeadlessWindow* find(const std::string& label);
  // Runs queued tasks until none is left (or quit() was called).
  void drain();

  void prepare(const AppContext& context, BackendHost& host) override;
  Window& create_window(const WindowDefinition& definition) override;
  // Calls loop_ready, then drains the queue; returns the exit code (0 when nobody quit).
  int run() override;
  void quit(int code) override;
  void post(std::function<void()> fn) override;
  void deliver_channel(const std::string& label, const std::string& detail) override;
  std::vector<Monitor> monitors() override { return monitorList; }
  std::optional<Monitor> primary_monitor() override;
  Result<PhysicalPosition> cursor_position() override { return cursor; }
  DesktopParts& desktop() override { return desktopParts; }

  BackendHost* host() const { return host_; }

 private:
  BackendHost* host_ = nullptr;
  std::vector<std::unique_ptr<HeadlessWindow>> windows_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace purrbox::shell
