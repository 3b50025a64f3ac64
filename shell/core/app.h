// The handle that hooks and plugins get on the running shell. Every call runs on the main thread;
// from another thread, hand work over with post().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/types.h"
#include "shell/core/window.h"

namespace purrbox::shell {

struct AppContext;

class DesktopParts;
using Json = nlohmann::json;

// A page callback made by the page's transformCallback(); native code pushes data to it. A channel
// belongs to one page load: once the page reloads, sending on it does nothing.
struct Channel {
  std::string label;             // window whose page owns the callback
  std::uint64_t page = 0;        // page load the callback belongs to
  std::uint64_t callback = 0;    // the page's callback id
  bool operator==(const Channel&) const = default;
};

// Something a page owns by number (image, menu, tray icon, store handle). Freed when the page's
// resource table drops it: on plugin:resources|close, on reload, or at exit.
class Resource {
 public:
  virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

// The resources of one page. Ids start at 1 and are never reused within a page load.
class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);
  // nullptr when there is no such id or it holds another type.
  template <class T>
  std::shared_ptr<T> get(ResourceId rid) const {
    return std::dynamic_pointer_cast<T>(get_any(rid));
  }
  std::shared_ptr<Resource> get_any(ResourceId rid) const;
  bool close(ResourceId rid);
  void clear();
  std::size_t size() const { return items_.size(); }

 private:
  ResourceId next_ = 1;
  std::vector<std::pair<ResourceId, std::shared_ptr<Resource>>> items_;
};

// Whom an event goes to.
struct EventTarget {
  enum class Kind { Any, AnyLabel } kind = Kind::Any;
  std::string label;  // AnyLabel only
  bool operator==(const EventTarget&) const = default;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual const AppContext& context() const = 0;

  // nullptr when no window has that label.
  virtual Window* window(std::string_view label) = 0;
  // Labels in creation order.
  virtual std::vector<std::string> window_labels() const = 0;

  // Monitors and the pointer, physical pixels.
  virtual std::vector<Monitor> available_monitors() = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual Result<PhysicalPosition> cursor_position() = 0;

  // The backend's popup menus, tray icons and accelerator check (core/desktop.h).
  virtual DesktopParts& desktop() = 0;

  // Events to page listeners (as plugin:event|emit and emit_to do).
  virtual void emit(const std::string& event, const Json& payload) = 0;
  virtual void emit_to(const EventTarget& target, const std::string& event, const Json& payload) = 0;

  // Pushes data to a page callback; dropped when the page reloaded or its window is gone.
  virtual void send(const Channel& channel, const Json& payload) = 0;
  // The channel for callback id `callback` of `label`'s current page.
  virtual Channel channel(const std::string& label, std::uint64_t callback) = 0;

  // The resource table of `label`'s current page (created on first use).
  virtual ResourceTable& resources(const std::string& label) = 0;

  // Runs fn on the main thread soon; safe from any thread.
  virtual void post(std::function<void()> fn) = 0;

  // Ends the event loop: runs every plugin's on_exit, then ends the process with `code`.
  virtual void exit(int code) = 0;
  // Starts the program again with the same arguments, after the exit handling.
  virtual void restart() = 0;
};

}  // namespace purrbox::shell
