/*
 * Runs delayed functions on the main loop. call_after files a timer and wakes the clock thread,
 * which sleeps until the earliest due time and posts that timer's id; run_on_main looks the id up
 * again and takes the function out. Between posting and running the timer stays in the map, so
 * cancel and the destructor can still stop it.
 */
#include "shell/plugins/store/main_loop_scheduler.h"

namespace purrbox::shell::store {

// thread_ is declared last, so post_ and state_ are ready before clock_thread uses them.
MainLoopScheduler::MainLoopScheduler(Post post)
    : post_(std::move(post)), thread_([this] { clock_thread(); }) {}

MainLoopScheduler::~MainLoopScheduler() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->timers.clear();
  }
  state_->wake.notify_all();
  thread_.join();
}

Scheduler::TimerId MainLoopScheduler::call_after(std::chrono::milliseconds delay,
                                                 std::function<void()> fn) {
  TimerId id;
  {
    std::lock_guard lock(state_->mutex);
    id = ++state_->last;
    state_->timers.emplace(id, Timer{std::chrono::steady_clock::now() + delay, std::move(fn)});
  }
  state_->wake.notify_all();
  return id;
}

void MainLoopScheduler::cancel(TimerId id) {
  std::lock_guard lock(state_->mutex);
  state_->timers.erase(id);
}

void MainLoopScheduler::run_on_main(const std::shared_ptr<State>& state, TimerId id) {
  std::function<void()> fn;
  {
    std::lock_guard lock(state->mutex);
    auto it = state->timers.find(id);
    if (it == state->timers.end()) return;  // cancelled meanwhile
    fn = std::move(it->second.fn);
    state->timers.erase(it);
  }
  fn();
}

void MainLoopScheduler::clock_thread() {
  std::unique_lock lock(state_->mutex);
  while (!state_->stop) {
    auto next = state_->timers.end();
    for (auto it = state_->timers.begin(); it != state_->timers.end(); ++it) {
      if (!it->second.posted && (next == state_->timers.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == state_->timers.end()) {
      state_->wake.wait(lock);
      continue;
    }
    if (next->second.due > std::chrono::steady_clock::now()) {
      state_->wake.wait_until(lock, next->second.due);
      continue;
    }
    next->second.posted = true;
    const TimerId id = next->first;
    // Unlocked around post_, so that a post which runs the function at once can take the mutex in
    // run_on_main.
    lock.unlock();
    post_([state = state_, id] { run_on_main(state, id); });
    lock.lock();
  }
}

}  // namespace purrbox::shell::store
