// A scheduler whose clock moves only when the test says so.
#pragma once

#include <map>
#include <utility>

#include "shell/plugins/store/store.h"

namespace purrbox::shell::store::testing {

class FakeScheduler : public Scheduler {
 public:
  TimerId call_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    const TimerId id = ++last_;
    timers_.emplace(id, Timer{now_ + delay, std::move(fn)});
    return id;
  }
  void cancel(TimerId id) override { timers_.erase(id); }

  // Moves the clock forward, running every timer that falls due, earliest first.
  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) {
          next = it;
        }
      }
      if (next == timers_.end()) break;
      now_ = next->second.due;
      auto fn = std::move(next->second.fn);
      timers_.erase(next);
      fn();
    }
    now_ = until;
  }
  std::size_t pending() const { return timers_.size(); }

 private:
  struct Timer {
    std::chrono::milliseconds due;
    std::function<void()> fn;
  };
  std::chrono::milliseconds now_{0};
  TimerId last_ = 0;
  std::map<TimerId, Timer> timers_;
};

}  // namespace purrbox::shell::store::testing
