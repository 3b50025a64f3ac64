#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "fake_scheduler.h"
#include "store.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using purrbox::store::testing::read_text;
using purrbox::store::testing::TempDir;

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

TEST(StoreCrash, KilledWriterLeavesLastOrNextValue) {
  TempDir tmp;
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
    const fs::path file = tmp.path() / "crash.json";
    if (!fs::exists(file)) {
      ASSERT_EQ(stored, 0) << "the file vanished in round " << round;
      ASSERT_EQ(run.acks, 0) << "acknowledged saves but no file, round " << round;
      continue;
    }
    const std::string text = read_text(file);
    json v;
    ASSERT_NO_THROW(v = json::parse(text)) << "round " << round << ":\n" << text.substr(0, 200);
    const long long n = v.at("n").get<long long>();
    const long long acked = run.acks > 0 ? run.last_ack : stored;
    EXPECT_TRUE(n == acked || n == acked + 1) << "round " << round << ": file " << n << ", acked " << acked;
    EXPECT_EQ(v.at("pad").get<std::string>(), std::string(16384, static_cast<char>('a' + n % 26)));
    stored = n;
  }
  EXPECT_GT(saves, 50) << "too few saves to mean anything";
  // Each kill may leave a temporary file; the next open of the store removes it.
  {
    purrbox::store::testing::FakeScheduler timers;
    purrbox::store::StoreCollection stores(tmp.path(), timers);
    stores.load("crash.json");
  }
  for (const auto& e : fs::directory_iterator(tmp.path()))
    EXPECT_EQ(e.path().filename(), "crash.json") << "left behind: " << e.path();
}

}  // namespace
