// Store timers for the running shell: a clock thread waits for each timer and hands its function to
// the main loop, where it runs. A timer cancelled before the main loop gets to it does not run.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/plugins/store/store.h"

namespace purrbox::shell::store {

class MainLoopScheduler : public Scheduler {
 public:
  // post runs a function on the main loop soon; it must be safe to call from any thread.
  using Post = std::function<void(std::function<void()>)>;
  explicit MainLoopScheduler(Post post);
  ~MainLoopScheduler() override;  // timers still pending never run

  TimerId call_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void cancel(TimerId id) override;

 private:
  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::function<void()> fn;
    bool posted = false;
  };
  // Shared with the functions handed to the main loop, which may outlive the scheduler.
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    TimerId last = 0;
    std::map<TimerId, Timer> timers;
  };
  void clock_thread();
  static void run_on_main(const std::shared_ptr<State>& state, TimerId id);

  Post post_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread thread_;
};

}  // namespace purrbox::shell::store
