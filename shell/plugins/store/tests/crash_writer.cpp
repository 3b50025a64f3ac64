// Saves ever higher numbers into <folder>/crash.json and reports each save once it returned, so a
// test can kill it at any moment and check what survived.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/plugins/store/store.h"

namespace {
class NoTimers : public purrbox::shell::store::Scheduler {
 public:
  TimerId call_after(std::chrono::milliseconds, std::function<void()>) override { return 1; }
  void cancel(TimerId) override {}
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
    return 2;
  }
  NoTimers timers;
  purrbox::shell::store::StoreCollection stores(argv[1], timers);
  auto store = stores.load("crash.json", purrbox::shell::store::StoreOptions::from_json({{"autoSave", false}}));
  const auto [stored, exists] = store->get("n");
  const long long first = exists ? stored.get<long long>() + 1 : 1;
  const long long count = std::atoll(argv[2]);
  for (long long n = first; n < first + count; ++n) {
    store->set("n", n);
    // Enough bytes that a save takes a while to write, each naming its number.
    store->set("pad", std::string(16384, static_cast<char>('a' + n % 26)));
    store->save();
    const std::string ack = std::to_string(n) + "\n";
    if (::write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
  }
  return 0;
}
