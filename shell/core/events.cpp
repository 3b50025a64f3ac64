#include "shell/core/events.h"

#include <algorithm>

namespace purrbox::shell {

std::uint32_t EventRegistry::listen(const std::string& event, const EventTarget& target, const Channel& channel) {
  std::uint32_t id = next_++;
  listeners_.push_back(Listener{id, event, target, channel});
  return id;
}

bool EventRegistry::unlisten(const std::string& event, std::uint32_t id, const std::string& label) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    return l.id == id && l.event == event && l.channel.label == label;
  });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

void EventRegistry::drop_page(const std::string& label) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.channel.label == label; });
}

std::vector<Listener> EventRegistry::recipients(const std::string& event, const EventTarget* to) const {
  std::vector<Listener> out;
  for (const Listener& l : listeners_) {
    if (l.event != event) continue;
    bool reached = true;
    if (to && to->kind == EventTarget::Kind::AnyLabel) {
      // Sent to one window: the listeners living there that hear everything, and those that
      // asked for events sent to exactly that window.
      reached = (l.target.kind == EventTarget::Kind::Any && l.channel.label == to->label) ||
                (l.target.kind == EventTarget::Kind::AnyLabel && l.target.label == to->label);
    }
    if (reached) out.push_back(l);
  }
  return out;
}

bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

}  // namespace purrbox::shell
