// The platform layer under the shell: GTK3 + WebKitGTK (gtk/) for the program, an in-memory one
// (headless/) for unit tests. The shell drives a backend; the backend reports to a BackendHost.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shell/assets/asset_serving.h"
#include "shell/core/desktop.h"
#include "shell/core/plugin.h"
#include "shell/core/types.h"
#include "shell/core/window.h"

namespace purrbox::shell {

struct AppContext;
struct WindowDefinition;

// What a backend calls on the shell; all on the main thread.
class BackendHost {
 public:
  virtual ~BackendHost() = default;
  // The event loop is ready: create the windows, run the start-up hook.
  virtual void loop_ready() = 0;
  // A page message from `label`'s web view. `localOrigin`: its top document is ours.
  virtual void page_message(const std::string& label, bool localOrigin, const std::string& text, Reply reply) = 0;
  // A new top-level document starts in `label`'s web view (first load or reload).
  virtual void page_loading(const std::string& label) = 0;
  // That document has loaded (its scripts ran; its listeners may still be on their way).
  virtual void page_loaded(const std::string& label) = 0;
  virtual void window_event(Window& window, WindowEvent& event) = 0;
  // The answer to a request for `uri` on the local origin.
  virtual AssetResponse serve(const std::string& uri) = 0;
  // The desktop or a test asks the program to end (a signal, the test channel): the same ending
  // as a page's exit, exit handling included.
  virtual void exit_requested(int code) = 0;
  // The display is gone: nothing may touch a window any more; keep what must not be lost.
  virtual void display_lost() = 0;
  // Another start of the program handed over to this one.
  virtual void started_again() = 0;
  // The desktop could not open `uri`, a web address `label`'s page asked for (no browser, or
  // one that did not start); `why` is the desktop's own reason.
  virtual void web_address_not_opened(const std::string& label, const std::string& uri, const std::string& why) = 0;
};

// Told to the page whose web address the desktop could not open: {"url", "error"}.
inline constexpr const char* kWebAddressNotOpenedEvent = "purrbox-open-failed";

// Thrown by Backend::prepare when the program already runs for this user and was told of this
// start: the process then ends with 0 and makes nothing.
class HandedOver : public std::runtime_error {
 public:
  HandedOver() : std::runtime_error("handed over to the running instance") {}
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Before anything else: set up the toolkit and the shared web context. Throws std::runtime_error.
  virtual void prepare(const AppContext& context, BackendHost& host) = 0;
  // Creates a window and its web view (which starts loading at once). Throws std::runtime_error.
  virtual Window& create_window(const WindowDefinition& definition) = 0;
  // Runs the event loop; calls host.loop_ready() once it runs; returns the code given to quit().
  virtual int run() = 0;
  virtual void quit(int code) = 0;
  // Runs fn on the main thread soon; safe from any thread.
  virtual void post(std::function<void()> fn) = 0;
  // Delivers a channel message (the JSON text {"cb":..,"payload":..}) in `label`'s bridge world.
  virtual void deliver_channel(const std::string& label, const std::string& detail) = 0;

  virtual std::vector<Monitor> monitors() = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual Result<PhysicalPosition> cursor_position() = 0;
  // The menus, tray icons and accelerators of this desktop (default: none).
  virtual DesktopParts& desktop() {
    static DesktopParts none;
    return none;
  }
};

}  // namespace purrbox::shell
