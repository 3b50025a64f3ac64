// Page event listeners of every window (plugin:event|listen) and who an emitted event reaches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app.h"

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

// Event names: non-empty, only alphanumerics and - / : _ (as the page library checks too).
bool valid_event_name(const std::string& name);

}  // namespace purrbox::shell
