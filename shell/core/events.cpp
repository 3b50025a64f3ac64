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

void HeldEvents::page_loading(const std::string& label, Clock::time_point now) {
  // What a settled page left unheard is not for the next one.
  if (!coming_up(label, now)) held_.erase(label);
  loadedAt_.erase(label);
}

void HeldEvents::window_gone(const std::string& label) {
  loadedAt_.erase(label);
  held_.erase(label);
}

bool HeldEvents::coming_up(const std::string& label, Clock::time_point now) const {
  auto it = loadedAt_.find(label);
  return it == loadedAt_.end() || now - it->second < kSettle;
}

void HeldEvents::hold(const std::string& label, const std::string& event, const EventTarget* to, const Json& payload) {
  auto& q = held_[label];
  if (q.size() == kMaxPerWindow) q.pop_front();
  q.push_back(Held{event, to == nullptr, payload});
}

std::vector<Json> HeldEvents::take(const Listener& listener, Clock::time_point now) {
  std::vector<Json> out;
  auto it = held_.find(listener.channel.label);
  if (it == held_.end()) return out;
  if (!coming_up(it->first, now)) {
    held_.erase(it);
    return out;
  }
  // Sent to its window, an event reaches the listeners there that hear everything and those
  // that asked for that window; sent to all, every listener of it.
  const bool hearsWindow = listener.target.kind == EventTarget::Kind::Any || listener.target.label == it->first;
  std::erase_if(it->second, [&](Held& h) {
    if (h.event != listener.event || !(h.toAll || hearsWindow)) return false;
    out.push_back(std::move(h.payload));
    return true;
  });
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
