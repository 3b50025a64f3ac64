// The shell: plugins, hooks, windows from the configuration, the page bridge, events and channels.
//
//   ShellBuilder builder;
//   builder.builtins(builtin_plugins())                 // event, resources, path, window, ...
//          .plugin(std::make_unique<MyPlugin>())       // registered in this order, after the
//          .setup([](AppHandle& app) { return Status(); })  // built-in ones; setup runs once,
//          .on_window_event([](Window& w, WindowEvent& e) {}); // after every window exists
//   auto shell = builder.build(std::move(context), std::make_unique<GtkBackend>());  // ShellError
//   int code = shell->run();
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/backend.h"
#include "shell/core/events.h"
#include "shell/core/plugin.h"

namespace purrbox::shell {

// Building or running the shell failed; the program ends with a fatal error.
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using SetupHook = std::function<Status(AppHandle&)>;
using WindowEventHook = std::function<void(Window&, WindowEvent&)>;

class Shell;

class ShellBuilder {
 public:
  ShellBuilder();
  ShellBuilder& plugin(std::unique_ptr<Plugin> plugin);
  // Replaces the start-up hook (the default does nothing).
  ShellBuilder& setup(SetupHook hook);
  // Appends a window-event hook; hooks run in order for every event of every window.
  ShellBuilder& on_window_event(WindowEventHook hook);
  // The shell's own plugins (builtin_plugins() in shell/plugins/builtin.h), registered before
  // the added ones whatever the call order.
  ShellBuilder& builtins(std::vector<std::unique_ptr<Plugin>> plugins);
  // Registers the built-in plugins, then the added ones, and initialises them in that order.
  // Throws ShellError when one fails (or two share a name), or when the backend cannot start;
  // HandedOver (backend.h) when the program already runs and this start was handed to it.
  std::unique_ptr<Shell> build(AppContext context, std::unique_ptr<Backend> backend);

 private:
  std::vector<std::unique_ptr<Plugin>> builtins_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  std::vector<WindowEventHook> windowHooks_;
};

class Shell final : public AppHandle, private BackendHost {
 public:
  ~Shell() override;

  // Runs the event loop until exit(); returns the exit code. Throws ShellError when a configured
  // window cannot be created.
  int run();

  // AppHandle
  const AppContext& context() const override;
  Window* window(std::string_view label) override;
  std::vector<std::string> window_labels() const override;
  std::vector<Monitor> available_monitors() override;
  std::optional<Monitor> primary_monitor() override;
  Result<PhysicalPosition> cursor_position() override;
  DesktopParts& desktop() override { return backend_->desktop(); }
  void emit(const std::string& event, const Json& payload) override;
  void emit_to(const EventTarget& target, const std::string& event, const Json& payload) override;
  void send(const Channel& channel, const Json& payload) override;
  Channel channel(const std::string& label, std::uint64_t callback) override;
  ResourceTable& resources(const std::string& label) override;
  void post(std::function<void()> fn) override;
  void exit(int code) override;
  void restart() override;

  // The listeners of every page (the event plugin works on it).
  EventRegistry& events() { return events_; }
  // plugin:event|listen: registers the listener and hands it what was held for it (HeldEvents).
  // Returns the listener's id.
  std::uint32_t listen(const std::string& event, const EventTarget& target, const Channel& channel);
  Plugin* find_plugin(std::string_view name) const;
  Backend& backend() { return *backend_; }

  // The bridge entry point (also used by tests and the fuzzer): one message text from `label`.
  void page_message(const std::string& label, bool localOrigin, const std::string& text, Reply reply) override;
  void page_loading(const std::string& label) override;
  void page_loaded(const std::string& label) override;

 private:
  friend class ShellBuilder;
  Shell(std::unique_ptr<AppContext> context, std::unique_ptr<Backend> backend,
        std::vector<std::unique_ptr<Plugin>> plugins, SetupHook setup, std::vector<WindowEventHook> hooks);

  void loop_ready() override;
  void window_event(Window& window, WindowEvent& event) override;
  AssetResponse serve(const std::string& uri) override;
  void exit_requested(int code) override { exit(code); }
  void display_lost() override;
  void started_again() override;
  void web_address_not_opened(const std::string& label, const std::string& uri, const std::string& why) override;
  void run_exit_handling();
  // Keeps what a page still coming up in `label` has not heard (`heard`: the listeners reached).
  void hold_unheard(const std::string& label, const std::vector<Listener>& heard, const std::string& event,
                    const EventTarget* to, const Json& payload);

  std::unique_ptr<AppContext> context_;
  std::unique_ptr<Backend> backend_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  std::vector<WindowEventHook> windowHooks_;
  std::vector<std::pair<std::string, Window*>> windows_;
  std::map<std::string, std::uint64_t, std::less<>> pages_;  // label -> current page load
  std::map<std::string, ResourceTable, std::less<>> resources_;
  EventRegistry events_;
  HeldEvents held_;
  // The environment as the shell found it, for a restart: what the platform sets for its own
  // processes later must not pass for the user's in the next process.
  std::vector<std::string> startEnvironment_;
  std::string fatal_;  // a failure inside the loop, rethrown by run()
  bool setupDone_ = false;
  bool exiting_ = false;
  bool restartRequested_ = false;
};

}  // namespace purrbox::shell
