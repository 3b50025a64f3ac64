#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "shell/plugins/store/tests/fake_scheduler.h"
#include "shell/plugins/store/store.h"
#include "shell/plugins/store/tests/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using purrbox::shell::store::testing::read_text;
using purrbox::shell::store::testing::TempDir;

namespace {

struct WriterRun {
  long long last_ack = 0;  // 0 when the writer acknowledged nothing
  long long acks = 0;
};

// Starts the writer, lets it acknowledge `saves` saves, kills it with SIGKILL `after` later (the
// writer is then somewhere inside a later save) and collects everything it acknowledged.
WriterRun run_and_kill(const fs::path& folder, int saves, std::chrono::microseconds after) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(PURRBOX_STORE_CRASH_WRITER, PURRBOX_STORE_CRASH_WRITER, folder.c_str(), "1000000",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string acked;
  char buf[4096];
  ssize_t n;
  while (std::count(acked.begin(), acked.end(), '\n') < saves && (n = ::read(out[0], buf, sizeof buf)) > 0) {
    acked.append(buf, static_cast<std::size_t>(n));
  }
  std::this_thread::sleep_for(after);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) acked.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
  WriterRun run;
  std::size_t start = 0;
  for (std::size_t nl; (nl = acked.find('\n', start)) != std::string::npos; start = nl + 1) {
    run.last_ack = std::stoll(acked.substr(start, nl - start));
    ++run.acks;
  }
  return run;
}

// Killed at any moment, a save leaves the last acknowledged value or the next one, whole, to the
// next open: for a file of one name (replaced by a rename) and for one with a second name (a
// hard link, written through after its journal), whose names then both hold it.
TEST(StoreCrash, KilledWriterLeavesLastOrNextValue) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a second name" : "one name");
    TempDir tmp, elsewhere;
    const fs::path file = tmp.path() / "crash.json";
    const fs::path other = elsewhere.path() / "crash.json";
    purrbox::shell::store::testing::FakeScheduler timers;
    if (linked) {
      purrbox::shell::store::StoreCollection stores(tmp.path(), timers);
      auto store = stores.load("crash.json");
      store->set("n", 0);
      store->set("pad", std::string(16384, 'a'));
      store->save();
      fs::create_hard_link(file, other);
    }
    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> saves_before_kill(0, 14);
    std::uniform_int_distribution<int> delay_us(0, 3000);

    long long stored = 0;  // the value found after the previous kill
    long long saves = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int round = 0; round < 30 && !HasFailure() && std::chrono::steady_clock::now() < deadline; ++round) {
      const WriterRun run =
          run_and_kill(tmp.path(), saves_before_kill(rng), std::chrono::microseconds(delay_us(rng)));
      saves += run.acks;
      if (!fs::exists(file)) {
        ASSERT_FALSE(linked) << "the file vanished in round " << round;
        ASSERT_EQ(stored, 0) << "the file vanished in round " << round;
        ASSERT_EQ(run.acks, 0) << "acknowledged saves but no file, round " << round;
        continue;
      }
      // What the next start reads: the store opens (finishing a write-through the kill cut short).
      {
        purrbox::shell::store::StoreCollection stores(tmp.path(), timers);
        stores.load("crash.json");
      }
      const std::string text = read_text(file);
      json v;
      ASSERT_NO_THROW(v = json::parse(text)) << "round " << round << ":\n" << text.substr(0, 200);
      const long long n = v.at("n").get<long long>();
      const long long acked = run.acks > 0 ? run.last_ack : stored;
      EXPECT_TRUE(n == acked || n == acked + 1) << "round " << round << ": file " << n << ", acked " << acked;
      EXPECT_EQ(v.at("pad").get<std::string>(), std::string(16384, static_cast<char>('a' + n % 26)));
      if (linked) {
        EXPECT_EQ(read_text(other), text) << "round " << round;
      }
      stored = n;
    }
    EXPECT_GT(saves, 50) << "too few saves to mean anything";
    // Each kill may leave a temporary file or a journal; the open after it removed them.
    for (const auto& e : fs::directory_iterator(tmp.path()))
      EXPECT_EQ(e.path().filename(), "crash.json") << "left behind: " << e.path();
  }
}

}  // namespace
