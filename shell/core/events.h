// Page event listeners of every window (plugin:event|listen) and who an emitted event reaches.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shell/core/app.h"

namespace purrbox::shell {

struct Listener {
  std::uint32_t id = 0;       // event id returned to the page
  std::string event;
  EventTarget target;         // the listen target: whose emits it hears
  Channel channel;            // the page callback
};

class EventRegistry {
 public:
  // Returns the new listener's id (unique for the life of the process).
  std::uint32_t listen(const std::string& event, const EventTarget& target, const Channel& channel);
  // Removes the listener `id` of `event` when it belongs to `label`'s pages; true when removed.
  bool unlisten(const std::string& event, std::uint32_t id, const std::string& label);
  // Drops every listener that a page of `label` made.
  void drop_page(const std::string& label);
  // Listeners an emit reaches: emit (to == nullopt) reaches every listener of the event;
  // emit_to(target) reaches listeners whose page lives in a window matching the target.
  std::vector<Listener> recipients(const std::string& event, const EventTarget* to) const;
  std::size_t size() const { return listeners_.size(); }

 private:
  std::uint32_t next_ = 1;
  std::vector<Listener> listeners_;
};

// Events sent to a window whose page is still coming up that no listener there heard: each waits
// for the first listener of it that the page registers. A page listens only once its scripts have
// run, and a window may start loading its page late, so without this an early tray or menu item
// would be lost. A page comes up from its window's creation or its reload until a while after its
// load finished; what no listener took by then is dropped.
class HeldEvents {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kSettle{10};
  static constexpr std::size_t kMaxPerWindow = 64;

  void page_loading(const std::string& label, Clock::time_point now);
  void page_loaded(const std::string& label, Clock::time_point now) { loadedAt_[label] = now; }
  void window_gone(const std::string& label);
  bool coming_up(const std::string& label, Clock::time_point now) const;
  // `to` is nullptr for an event sent to every window.
  void hold(const std::string& label, const std::string& event, const EventTarget* to, const Json& payload);
  // The payloads held for `label` that `listener` would have heard, oldest first; no longer held.
  std::vector<Json> take(const Listener& listener, Clock::time_point now);

 private:
  struct Held {
    std::string event;
    bool toAll = false;
    Json payload;
  };
  std::map<std::string, Clock::time_point> loadedAt_;
  std::map<std::string, std::deque<Held>> held_;
};

// Event names: non-empty, only alphanumerics and - / : _ (as the page library checks too).
bool valid_event_name(const std::string& name);

}  // namespace purrbox::shell
