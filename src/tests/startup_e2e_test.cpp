// The real program under the test display: its windows, placement, close handling and exit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "src/tests/e2e_support.h"
#include "src/tests/x_frames.h"

namespace purrbox::e2e {
namespace {

// These tests start the program themselves, with their own arguments and folders.
class Startup : public AppTest {};

// The cat window's own picture, read from the X server every few milliseconds from the moment it is
// mapped: never opaque (the desktop must show around the cat). An opaque fill shows at once on map
// and lasts until the page's first paint, so the first 300 ms on screen (or up to the cat, when it
// comes sooner) tell. A few starts at a time, each watched by a thread of its own on its own
// connection: fresh starts are the point, waiting for each in turn is not.
TEST_F(Startup, TheCatWindowIsNeverDrawnOpaqueWhenItAppears) {
  struct Watched {
    bool mapped = false;
    std::vector<std::string> seen;
    std::string stderr_text;
  };
  auto watch = [](Watched& out) {
    testing::XFrames x;
    if (!x) return;
    RunningApp app(PURRBOX_EXE, {}, {}, false);
    ::Window w = 0;
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end && app.alive()) {
      if (!w) w = x.find(app.pid(), 320, 320);
      testing::Frame f = w ? x.sample(w) : testing::Frame::Unmapped;
      if (out.seen.empty() || out.seen.back() != testing::frame_name(f)) out.seen.push_back(testing::frame_name(f));
      if (f == testing::Frame::Cat) break;
      if (f != testing::Frame::Unmapped && !out.mapped) {
        out.mapped = true;
        end = std::chrono::steady_clock::now() + 300ms;
      }
      std::this_thread::sleep_for(2ms);
    }
    if (!out.mapped) out.stderr_text = app.stderr_text();
  };
  ASSERT_TRUE(testing::XFrames());
  constexpr int kStarts = 20, kAtOnce = 4;
  for (int first = 1; first <= kStarts; first += kAtOnce) {
    std::vector<Watched> starts(kAtOnce);
    std::vector<std::thread> threads;
    for (auto& s : starts) threads.emplace_back(watch, std::ref(s));
    for (auto& t : threads) t.join();
    for (int i = 0; i < kAtOnce; ++i) {
      const Watched& s = starts[i];
      EXPECT_TRUE(s.mapped) << "start " << first + i << ": the cat window was not mapped\n" << s.stderr_text;
      EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "opaque"), 0)
          << "start " << first + i << ": " << ::testing::PrintToString(s.seen);
    }
  }
}

TEST_F(Startup, TwoWindowsWithTheirAttributesAndPlacement) {
  // Arguments change nothing.
  RunningApp app(PURRBOX_EXE, {"--automation", "/preference", "-x"});
  ASSERT_TRUE(app.wait_pages()) << app.stderr_text();
  EXPECT_EQ(app.labels(), (std::vector<std::string>{"main", "preference"}));

  XView x;
  ASSERT_TRUE(x);
  auto wa = x.workarea();
  json main = app.wait_window("main", [&](const json& w) {
    return w.value("mapped", false) && w.value("x", 0) == wa[0] + wa[2] - 320 - 16;
  });
  EXPECT_TRUE(main.value("mapped", false));
  EXPECT_EQ(main.value("width", 0), 320);
  EXPECT_EQ(main.value("height", 0), 320);
  EXPECT_EQ(main.value("x", 0), wa[0] + wa[2] - 320 - 16);
  EXPECT_EQ(main.value("y", 0), wa[1] + wa[3] - 320 - 16);
  EXPECT_FALSE(main.value("decorated", true));
  EXPECT_EQ(main["frameExtents"], (json{0, 0, 0, 0}));
  EXPECT_TRUE(main.value("keepAbove", false));
  EXPECT_TRUE(main.value("skipTaskbar", false));

  json pref = app.window("preference");
  EXPECT_FALSE(pref.value("mapped", true));
  EXPECT_FALSE(pref.value("visible", true));

  ASSERT_TRUE(app.call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
  pref = app.wait_window("preference", [](const json& w) { return w.value("mapped", false); });
  EXPECT_EQ(pref.value("width", 0), 860);
  EXPECT_EQ(pref.value("height", 0), 620);
  EXPECT_FALSE(pref.value("keepAbove", true));
  EXPECT_FALSE(pref.value("skipTaskbar", true));
  // Centred on the work area (its frame aside).
  EXPECT_NEAR(pref.value("x", 0) + 430, wa[0] + wa[2] / 2, 8);

  // Asked for less than its minimum, the preference window stays at 720 x 520.
  x.request_size(pref.value("xid", 0ul), 500, 400);
  pref = app.wait_window("preference", [](const json& w) { return w.value("width", 0) != 860; }, 2s);
  EXPECT_EQ(pref.value("width", 0), 720);
  EXPECT_EQ(pref.value("height", 0), 520);

  // The user cannot resize the cat window (its page sizes it at start too, so only its own size
  // is a stable expectation), yet the shell can, as the page asks.
  x.request_size(main.value("xid", 0ul), 400, 400);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(app.window("main").value("width", 0), 320);
  ASSERT_TRUE(app.call({{"op", "set_size"}, {"label", "main"}, {"width", 200}, {"height", 200}}).value("ok", false));
  main = app.wait_window("main", [](const json& w) { return w.value("width", 0) == 200; });
  EXPECT_EQ(main.value("width", 0), 200);
  EXPECT_EQ(main.value("height", 0), 200);
}

TEST_F(Startup, CloseRequestsHideAndTheProcessLivesOn) {
  RunningApp app(PURRBOX_EXE);
  ASSERT_TRUE(app.wait_pages()) << app.stderr_text();
  ASSERT_TRUE(app.eval("main", "window.__mark = 42; return 1").value("ok", false));
  app.call({{"op", "show"}, {"label", "preference"}});
  json pref = app.wait_window("preference", [](const json& w) { return w.value("mapped", false); });

  // "main" by a close request, "preference" by the window manager's close.
  ASSERT_TRUE(app.call({{"op", "close"}, {"label", "main"}}).value("ok", false));
  XView x;
  x.wm_close(pref.value("xid", 0ul));
  for (const char* label : {"main", "preference"}) {
    json w = app.wait_window(label, [](const json& v) { return !v.value("mapped", true); });
    EXPECT_FALSE(w.value("mapped", true)) << label;
    EXPECT_FALSE(w.value("visible", true)) << label;
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(app.alive());
  EXPECT_EQ(app.labels(), (std::vector<std::string>{"main", "preference"}));
  // Shown again, the page is the one it was.
  app.call({{"op", "show"}, {"label", "main"}});
  EXPECT_EQ(app.eval("main", "return window.__mark").value("value", 0), 42);

  // Only the process command ends it, with its code.
  app.eval("main", "window.__PURRBOX_SHELL__.invoke('plugin:process|exit', {code: 3}); return 1");
  EXPECT_EQ(app.wait_exit(10s), std::optional<int>(3));
}

TEST_F(Startup, PageStorageIsSharedAndSurvivesARestart) {
  char tmpl[] = "/tmp/purrbox-e2e-data-XXXXXX";
  std::string data = ::mkdtemp(tmpl);
  const std::map<std::string, std::string> env{{"XDG_DATA_HOME", data}};
  {
    RunningApp app(PURRBOX_EXE, {}, env);
    ASSERT_TRUE(app.wait_pages()) << app.stderr_text();
    app.eval("main", "localStorage.setItem('n1-probe', 'kept'); return 1");
    json seen;
    for (int i = 0; i < 40 && seen != "kept"; ++i) {
      std::this_thread::sleep_for(50ms);
      seen = app.eval("preference", "return localStorage.getItem('n1-probe')").value("value", json());
    }
    EXPECT_EQ(seen, "kept");
    app.eval("main", "window.__PURRBOX_SHELL__.invoke('plugin:process|exit', {code: 0}); return 1");
    EXPECT_EQ(app.wait_exit(10s), std::optional<int>(0));
  }
  EXPECT_TRUE(std::filesystem::exists(data + "/com.purrbox.desktop"));
  {
    RunningApp app(PURRBOX_EXE, {}, env);
    ASSERT_TRUE(app.wait_pages()) << app.stderr_text();
    EXPECT_EQ(app.eval("preference", "return localStorage.getItem('n1-probe')").value("value", json()), "kept");
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

// The web views' storage holds the login token: its folder and the cache folder in it are the
// user's alone after a start, whether this start made them or an earlier one left them open
// (under the usual umask, which would make them readable by all).
TEST_F(Startup, TheLoginTokenStorageIsTheUsersAlone) {
  const struct {
    const char* name;
    bool existing;
  } cases[] = {{"made by this start", false}, {"left open by an earlier start", true}};
  const mode_t umask_before = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char tmpl[] = "/tmp/purrbox-e2e-data-XXXXXX";
    const std::filesystem::path data = ::mkdtemp(tmpl);
    const std::filesystem::path folder = data / "com.purrbox.desktop", cache = folder / "cache";
    if (c.existing) {
      std::filesystem::create_directories(cache);
      std::filesystem::permissions(folder, std::filesystem::perms(0755));
      std::filesystem::permissions(cache, std::filesystem::perms(0777));
    }
    {
      RunningApp app(PURRBOX_EXE, {}, {{"XDG_DATA_HOME", data.string()}});
      ASSERT_TRUE(app.wait_pages()) << app.stderr_text();
      app.eval("preference", "localStorage.setItem('access_token', 'secret'); return 1");
      for (int i = 0; i < 400 && !std::filesystem::exists(folder / "localstorage"); ++i)
        std::this_thread::sleep_for(50ms);
      EXPECT_TRUE(std::filesystem::exists(folder / "localstorage"));
      for (const auto& dir : {folder, cache}) {
        struct stat st{};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir << " has mode " << std::oct << (st.st_mode & 0777);
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  ::umask(umask_before);
}

TEST_F(Startup, EveryStartupFailureEndsWith101AndItsMessage) {
  struct Case {
    const char* seam;
    std::vector<std::string> expect;  // in this order
  } cases[] = {
      {"thread", {"fatal error: unable to create thread with 8MiB stack: Resource temporarily unavailable"}},
      {"context", {"thread 'gen-app-context' failed: injected context failure\n"
                   "PurrBox shell: the generated application context failed during its creation\n"}},
      {"plugin", {"fatal error: error while running the PurrBox shell application: failed to initialize plugin "
                  "`autostart`: cannot read the executable's path"}},
      {"window", {"fatal error: error while running the PurrBox shell application: failed to create window "
                  "`preference`: no web view runtime"}},
  };
  for (const auto& c : cases) {
    RunningApp app(PURRBOX_SEAM_EXE, {}, {{"PURRBOX_SEAM", c.seam}});
    EXPECT_EQ(app.wait_exit(20s), std::optional<int>(101)) << c.seam;
    std::string err = app.stderr_text();
    size_t at = 0;
    for (const auto& e : c.expect) {
      size_t found = err.find(e, at);
      EXPECT_NE(found, std::string::npos) << c.seam << ": expected\n" << e << "\nin\n" << err;
      if (found != std::string::npos) at = found + e.size();
    }
    if (std::string(c.seam) == "context") {
      // Exactly one fixed line after the thread's report, and nothing after it.
      EXPECT_EQ(err.substr(at), "") << err;
    }
  }
}

}  // namespace
}  // namespace purrbox::e2e
