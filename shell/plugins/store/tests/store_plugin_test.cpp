/*
 * Sends page messages through a whole shell on the headless backend and checks the JSON answers,
 * the files written and the exit code. The fixture's clock never moves by itself, so a file
 * appears only through an explicit save or the exit path. The last test leaves the shell out and
 * runs MainLoopScheduler in real time, with a vector in place of the main loop.
 */
#include <gtest/gtest.h>

#include <thread>

#include "shell/tests/fixture/test_app.h"
#include "shell/plugins/store/tests/fake_scheduler.h"
#include "shell/plugins/store/main_loop_scheduler.h"
#include "shell/plugins/process/process_plugin.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/store/store_plugin.h"
#include "shell/plugins/store/tests/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using purrbox::shell::Json;
using purrbox::shell::store::testing::FakeScheduler;
using purrbox::shell::store::testing::read_text;
using purrbox::shell::store::testing::TempDir;

namespace {

// The shell on the headless backend with the store and process plugins, files in a temporary
// folder, timers on a hand-driven clock.
class StorePluginTest : public ::testing::Test {
 protected:
  // The plugin and the shell take ownership of the clock and the backend, so the raw pointers are
  // taken before the moves and hold only while shell_ lives. Passing base_ keeps the plugin from
  // working out a folder from the environment.
  void SetUp() override {
    auto clock = std::make_unique<FakeScheduler>();
    clock_ = clock.get();
    auto backend = std::make_unique<purrbox::shell::HeadlessBackend>();
    backend_ = backend.get();
    shell_ = purrbox::shell::ShellBuilder()
                 .plugin(std::make_unique<purrbox::shell::StorePlugin>(purrbox::shell::store::LinkedNames{"pet-settings.json"}, std::move(clock), base_))
                 .plugin(std::make_unique<purrbox::shell::ProcessPlugin>())
                 .build(purrbox::shell::testing::test_app_context(), std::move(backend));
    shell_->run();
  }

  // "ok:<json>" or "err:<text>"; "" when the page got no answer.
  std::string call(const std::string& label, const std::string& cmd, const Json& args = Json::object()) {
    std::string out;
    // The reply writes to a local by reference, so this helper suits only commands that answer
    // before page_message returns.
    shell_->page_message(label, true, Json{{"cmd", "plugin:store|" + cmd}, {"args", args}}.dump(),
                         purrbox::shell::Reply([&out](bool ok, std::string t) { out = (ok ? "ok:" : "err:") + t; }));
    return out;
  }
  // A failed command is recorded without stopping the test, and null comes back; otherwise the
  // three characters of "ok:" are cut off and the rest is parsed.
  Json ok(const std::string& label, const std::string& cmd, const Json& args = Json::object()) {
    const std::string r = call(label, cmd, args);
    EXPECT_TRUE(r.starts_with("ok:")) << cmd << " " << args << ": " << r;
    return r.starts_with("ok:") ? Json::parse(r.substr(3)) : Json();
  }

  // Declared first because base_ is built from it, and so destroyed last, after the shell that
  // writes into the folder.
  TempDir tmp_;
  fs::path base_ = tmp_.path() / "com.purrbox.desktop";
  FakeScheduler* clock_ = nullptr;
  purrbox::shell::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<purrbox::shell::Shell> shell_;
};

TEST_F(StorePluginTest, BothWindowsShareOneStore) {
  // Nothing has loaded the path yet, so get_store answers null and doesn't open it.
  EXPECT_EQ(ok("preference", "get_store", {{"path", "pet-settings.json"}}), nullptr);
  const Json main_rid = ok("main", "load", {{"path", "pet-settings.json"}});
  EXPECT_EQ(ok("main", "load", {{"path", "pet-settings.json"}}), main_rid);  // one rid per page
  const Json pref_rid = ok("preference", "get_store", {{"path", "pet-settings.json"}});
  ASSERT_TRUE(pref_rid.is_number());
  EXPECT_EQ(ok("preference", "load", {{"path", "pet-settings.json"}}), pref_rid);

  ok("main", "set", {{"rid", main_rid}, {"key", "settings"}, {"value", {{"scale", 125}}}});
  EXPECT_EQ(ok("preference", "get", {{"rid", pref_rid}, {"key", "settings"}}), Json::parse(R"([{"scale":125},true])"));
  EXPECT_EQ(ok("preference", "get", {{"rid", pref_rid}, {"key", "nope"}}), Json::parse("[null,false]"));
  ok("preference", "set", {{"rid", pref_rid}, {"key", "b"}, {"value", "x"}});
  // Entries come sorted by key, not in the order they were set: "b" was added after "settings" but
  // is listed first.
  EXPECT_EQ(ok("main", "entries", {{"rid", main_rid}}), Json::parse(R"([["b","x"],["settings",{"scale":125}]])"));
  EXPECT_EQ(ok("main", "keys", {{"rid", main_rid}}), Json::parse(R"(["b","settings"])"));
  EXPECT_EQ(ok("main", "values", {{"rid", main_rid}}), Json::parse(R"(["x",{"scale":125}])"));
  EXPECT_EQ(ok("main", "length", {{"rid", main_rid}}), 2);
  EXPECT_EQ(ok("main", "has", {{"rid", main_rid}, {"key", "b"}}), true);
  EXPECT_EQ(ok("main", "delete", {{"rid", main_rid}, {"key", "b"}}), true);
  // The other window has just deleted the key from the shared store, so this second delete finds
  // nothing.
  EXPECT_EQ(ok("preference", "delete", {{"rid", pref_rid}, {"key", "b"}}), false);

  // The clock hasn't moved, so the text read next comes from this explicit save and not from the
  // timer.
  ok("preference", "save", {{"rid", pref_rid}});
  EXPECT_EQ(read_text(base_ / "pet-settings.json"), "{\n  \"settings\": {\n    \"scale\": 125\n  }\n}");

  // A reloaded page loses its handles, not the store.
  shell_->page_loading("main");
  EXPECT_TRUE(call("main", "get", {{"rid", main_rid}, {"key", "settings"}}).starts_with("err:"));
  const Json again = ok("main", "load", {{"path", "pet-settings.json"}});
  EXPECT_EQ(ok("main", "get", {{"rid", again}, {"key", "settings"}}), Json::parse(R"([{"scale":125},true])"));
}

// Each case gives the start of the expected answer, so a message may carry more detail after it.
// The cases cover refused paths, arguments of the wrong type, a bad option, an unknown rid and a
// missing one.
TEST_F(StorePluginTest, ClearErrors) {
  const struct {
    const char* cmd;
    Json args;
    const char* error_starts;
  } cases[] = {
      {"load", {{"path", "../pet-settings.json"}}, "err:store path \"../pet-settings.json\" must not contain \"..\""},
      {"load", {{"path", "/etc/passwd"}}, "err:store path \"/etc/passwd\" is outside the app config folder"},
      {"load", {{"path", 7}}, "err:invalid args `path`"},
      {"load", {{"path", "a.json"}, {"options", {{"autoSave", "x"}}}}, "err:store option autoSave"},
      {"get", {{"rid", 99}, {"key", "k"}}, "err:store 99 is not open in this window"},
      {"get", {{"key", "k"}}, "err:invalid args `rid`"},
  };
  for (const auto& c : cases) {
    const std::string r = call("main", c.cmd, c.args);
    EXPECT_TRUE(r.starts_with(c.error_starts)) << c.cmd << " " << c.args << " -> " << r;
  }
  // A handle belongs to the page that got it.
  const Json rid = ok("main", "load", {{"path", "a.json"}});
  // This window has opened no store, so a rid taken from main finds nothing in its table.
  EXPECT_TRUE(call("preference", "get", {{"rid", rid}, {"key", "k"}}).starts_with("err:store"));
  // A damaged file reloads with an error and keeps the values.
  ok("main", "set", {{"rid", rid}, {"key", "k"}, {"value", 1}});
  // Writes behind the store's back. The save timer started by the set above can't fire while the
  // clock stands still, so it won't replace the damaged text before reload reads it.
  purrbox::shell::store::testing::write_text(base_ / "a.json", "{");
  EXPECT_TRUE(call("main", "reload", {{"rid", rid}}).starts_with("err:store file"));
  EXPECT_EQ(ok("main", "get", {{"rid", rid}, {"key", "k"}}), Json::parse("[1,true]"));
}

TEST_F(StorePluginTest, ExitSavesPendingChangesAndAnswersNothing) {
  const Json rid = ok("main", "load", {{"path", "pet-settings.json"}});
  ok("main", "set", {{"rid", rid}, {"key", "k"}, {"value", 0.5}});
  // The set has started one save timer. Since the clock is never advanced, the file checked at the
  // end must come from the save at exit.
  EXPECT_EQ(clock_->pending(), 1u);
  // The reply shares ownership of the string, so it stays valid even if the reply outlives this
  // scope. It keeps "none" unless an answer arrives.
  auto answer = std::make_shared<std::string>("none");
  shell_->page_message("main", true, R"({"cmd":"plugin:process|exit","args":{"code":3}})",
                       purrbox::shell::Reply([answer](bool, std::string t) { *answer = t; }));
  EXPECT_EQ(backend_->exitCode, 3);
  EXPECT_EQ(*answer, "none");
  EXPECT_EQ(read_text(base_ / "pet-settings.json"), "{\n  \"k\": 0.5\n}");
}

// As with exit, the timer never falls due here, so the file shows that restart saves on its way
// out.
TEST_F(StorePluginTest, RestartSavesFirst) {
  const Json rid = ok("preference", "load", {{"path", "s.json"}});
  ok("preference", "set", {{"rid", rid}, {"key", "k"}, {"value", "v"}});
  shell_->page_message("preference", true, R"({"cmd":"plugin:process|restart","args":{}})",
                       purrbox::shell::Reply([](bool, std::string) {}));
  EXPECT_EQ(backend_->exitCode, 0);
  EXPECT_EQ(read_text(base_ / "s.json"), "{\n  \"k\": \"v\"\n}");
}

// The real scheduler: functions reach the main loop through post, after their delay, unless
// cancelled first.
TEST(MainLoopScheduler, TimersRunThroughPostUnlessCancelled) {
  // Guards posted, which the scheduler fills from its own thread. Both are declared before timers,
  // so they outlive the callback that refers to them.
  std::mutex m;
  std::vector<std::function<void()>> posted;
  purrbox::shell::store::MainLoopScheduler timers([&](std::function<void()> fn) {
    std::lock_guard lock(m);
    posted.push_back(std::move(fn));
  });
  // Polls up to 400 times, 5 ms apart, so it gives up after about two seconds. The lock is
  // released before each sleep to let a post get in. n counts everything posted so far, as the
  // vector is never emptied.
  auto wait_posted = [&](std::size_t n) {
    for (int i = 0; i < 400; ++i) {
      {
        std::lock_guard lock(m);
        if (posted.size() >= n) return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  };
  // Each callback adds a different amount, so the total shows which ones ran: 1 is the first
  // alone, while 101 would mean the cancelled one ran too.
  int ran = 0;
  const auto start = std::chrono::steady_clock::now();
  timers.call_after(30ms, [&] { ++ran; });
  const auto dropped = timers.call_after(10ms, [&] { ran += 100; });
  timers.cancel(dropped);
  ASSERT_TRUE(wait_posted(1));
  // Only a lower bound is checked, because a busy machine may deliver late. start was taken before
  // call_after, so the measured time can't fall short of the delay.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_EQ(ran, 0);  // nothing runs on the clock thread
  posted[0]();
  EXPECT_EQ(ran, 1);

  // Cancelled after it was handed to the loop but before the loop ran it.
  const auto late = timers.call_after(1ms, [&] { ran += 10; });
  ASSERT_TRUE(wait_posted(2));
  timers.cancel(late);
  // The function is already in the loop's queue, so cancel can't take it back; it has to notice
  // the cancellation when it is called, leaving ran at 1.
  posted[1]();
  EXPECT_EQ(ran, 1);
  // Leaves time for a stray post to show up. The two expected are the 30 ms timer and the late
  // one; the timer dropped at the start must never have been posted.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(posted.size(), 2u);
}

}  // namespace
