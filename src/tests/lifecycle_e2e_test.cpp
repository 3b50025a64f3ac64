// How the real program lives and ends: a signal or the test channel's exit ends it as the tray's
// quit does (the last change written), a second start hands over to the running one, a killed
// web process is replaced, the display going away still writes the settings, and file commands
// from a page cannot hang or reach outside their folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/plugins/tray/tests/tray_session.h"
#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

const char* kHelpers = R"JS(
  const shell = window.__PURRBOX_SHELL__;
  const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e.message) }));
)JS";

// The processes whose parent is `parent` and whose name starts with `name`.
std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
  std::vector<pid_t> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = read_text(e.path() / "stat");
    auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = stat.substr(open + 1, close - open - 1);
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) != 1) continue;
    if (ppid == parent && comm.starts_with(name)) out.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return out;
}

long rss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return -1;
}

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs the test display (scripts/with-display.sh)";
    char tmpl[] = "/tmp/purrbox-life-e2e-XXXXXX";
    config_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    apps_.clear();
    std::error_code ec;
    if (!config_.empty()) std::filesystem::remove_all(config_, ec);
  }
  // A start on this test's settings folder; `env` adds to it.
  RunningApp& start(std::map<std::string, std::string> env = {}, bool control = true) {
    env.emplace("XDG_CONFIG_HOME", config_.string());
    apps_.push_back(std::make_unique<RunningApp>(PURRBOX_EXE, std::vector<std::string>{}, env, control));
    return *apps_.back();
  }
  RunningApp& start_ready(std::map<std::string, std::string> env = {}) {
    RunningApp& app = start(std::move(env));
    EXPECT_TRUE(app.wait_pages()) << app.stderr_text();
    return app;
  }
  json run(RunningApp& app, const std::string& label, const std::string& body) {
    json r = app.eval(label, std::string(kHelpers) + body);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  // Sets `key` in the settings file's store from a page, without saving: the change is pending.
  void set_pending(RunningApp& app, const std::string& key, const json& value, bool autoSave = true) {
    run(app, "main",
        "const rid = await shell.invoke('plugin:store|load', { path: 'pet-settings.json', options: { autoSave: " +
            std::string(autoSave ? "true" : "false") + " } });\n" + "await shell.invoke('plugin:store|set', { rid, key: " +
            json(key).dump() + ", value: " + value.dump() + " });\nreturn rid;");
  }
  json stored() {
    json j = json::parse(read_text(config_ / "com.purrbox.desktop" / "pet-settings.json"), nullptr, false);
    return j.is_discarded() ? json() : j;
  }
  template <class Pred>
  static bool eventually(Pred pred, std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      if (pred()) return true;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  bool wait_stored_visible(bool visible) {
    return eventually([&] {
      json s = stored();
      return s.is_object() && s.contains("settings") && s["settings"].value("visible", !visible) == visible;
    });
  }
  bool wait_toggle_text(RunningApp& app, const std::string& text) {
    return eventually([&] {
      for (const json& e : tray_menu(app))
        if (e.value("id", "") == "toggle-visible" && e.value("text", "") == text) return true;
      return false;
    });
  }
  bool wait_cat(RunningApp& app, std::chrono::milliseconds timeout) {
    return app.wait_true("main", R"JS(
      const img = document.querySelector('[data-testid="desktop-cat-page"] img');
      return !!img && img.complete && img.naturalWidth > 0 && img.getBoundingClientRect().width > 0;)JS",
                         timeout);
  }
  json tray_menu(RunningApp& app, std::chrono::milliseconds timeout = 15s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    json t;
    while (std::chrono::steady_clock::now() < end) {
      t = app.call({{"op", "tray"}, {"id", "purrbox-tray"}});
      if (t.value("ok", false) && t["tray"]["menu"].size() > 0) return t["tray"]["menu"];
      std::this_thread::sleep_for(100ms);
    }
    return t;
  }

  void each_ending_keeps_the_last_change(const std::vector<struct Ending>& cases);

  std::filesystem::path config_;
  std::vector<std::unique_ptr<RunningApp>> apps_;
};

// A session that ends, kill, a service manager, the test channel: each writes the change made a
// moment before (also in a store that saves only when told to) and ends with 0.
struct Ending {
  const char* how;
  int signal;  // 0: the test channel's exit
  bool autoSave;
};

void Lifecycle::each_ending_keeps_the_last_change(const std::vector<Ending>& cases) {
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.autoSave ? "" : ", no auto-save"));
    RunningApp& app = start_ready();
    set_pending(app, "settings", {{"scale", 125}, {"round", ++n}}, c.autoSave);
    if (c.signal) ::kill(app.pid(), c.signal);
    else app.call({{"op", "exit"}, {"code", 0}});
    EXPECT_EQ(app.wait_exit(15s), std::optional<int>(0)) << app.stderr_text();
    EXPECT_EQ(stored(), (json{{"settings", {{"scale", 125}, {"round", n}}}})) << app.stderr_text();
    apps_.clear();
  }
}

TEST_F(Lifecycle, EachSignalEndsItWithTheChangeOfAMomentAgoWritten) {
  each_ending_keeps_the_last_change({{"SIGTERM", SIGTERM, true}, {"SIGINT", SIGINT, true}, {"SIGHUP", SIGHUP, true}});
}

TEST_F(Lifecycle, AStoreWithoutAutoSaveIsWrittenOnASignalAndOnTheTestChannelsExit) {
  each_ending_keeps_the_last_change({{"SIGTERM", SIGTERM, false}, {"exit op", 0, false}});
}

// Where the settings file could get two writers: a second start shows the running one's cat and
// ends with 0, through the session bus or, with none, through the lock file's holder.
TEST_F(Lifecycle, ASecondStartShowsTheRunningCatAndEndsWithZero) {
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"session bus", {}},
      {"no session bus", {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningApp& first = start_ready(c.env);
    // Hidden as a user hides it, so the settings say so too.
    ASSERT_TRUE(tray_menu(first).is_array());
    first.call({{"op", "tray_activate"}, {"item", "toggle-visible"}});
    first.wait_window("main", [](const json& w) { return !w.value("visible", true); });
    ASSERT_TRUE(wait_stored_visible(false)) << stored().dump();
    set_pending(first, "before", "first");

    RunningApp& second = start(c.env, /*control=*/false);
    EXPECT_EQ(second.wait_exit(30s), std::optional<int>(0)) << second.stderr_text();
    json w = first.wait_window("main", [](const json& x) { return x.value("visible", false); }, 10s);
    EXPECT_TRUE(w.value("visible", false)) << "the running cat was not shown: " << w.dump();
    ASSERT_TRUE(first.alive());
    EXPECT_EQ(first.labels(), (std::vector<std::string>{"main", "preference"}));
    // The next start shows it too, and the tray offers to hide it.
    EXPECT_TRUE(wait_stored_visible(true)) << stored().dump();
    EXPECT_TRUE(wait_toggle_text(first, "隐藏猫咪")) << tray_menu(first).dump();

    set_pending(first, "after", "second");
    first.call({{"op", "exit"}, {"code", 0}});
    EXPECT_EQ(first.wait_exit(15s), std::optional<int>(0)) << first.stderr_text();
    json file = stored();
    EXPECT_EQ(file.value("before", ""), "first") << file.dump();
    EXPECT_EQ(file.value("after", ""), "second") << file.dump();
    apps_.clear();
    std::filesystem::remove(config_ / "com.purrbox.desktop" / "pet-settings.json");
  }
}

// Click-through on, and the user closed the settings: right-clicks go through the cat. A second
// start brings the preference window up too, so the switch can be turned off: under openbox with
// no StatusNotifier watcher no tray icon shows at all; with one the icon shows, but nothing on the
// cat can be reached.
TEST_F(Lifecycle, ASecondStartWithClickThroughOnShowsThePreferenceWindow) {
  for (const bool withWatcher : {false, true}) {
    SCOPED_TRACE(withWatcher ? "a tray watcher" : "no tray watcher");
    std::unique_ptr<shell::tray::testing::PrivateBus> bus;
    std::unique_ptr<shell::tray::testing::Watcher> watcher;
    std::map<std::string, std::string> env;
    if (withWatcher) {
      bus = std::make_unique<shell::tray::testing::PrivateBus>();
      watcher = std::make_unique<shell::tray::testing::Watcher>(bus->address());
      ASSERT_TRUE(watcher->ready());
      env["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
    }
    RunningApp& first = start_ready(env);
    ASSERT_TRUE(tray_menu(first).is_array());
    EXPECT_TRUE(eventually([&] {
      json t = first.call({{"op", "tray"}, {"id", "purrbox-tray"}});
      return t.value("ok", false) && t["tray"].value("hosted", !withWatcher) == withWatcher;
    })) << first.call({{"op", "tray"}, {"id", "purrbox-tray"}}).dump();
    first.call({{"op", "tray_activate"}, {"item", "pass-through"}});
    ASSERT_TRUE(eventually([&] {
      json s = stored();
      return s.is_object() && s.contains("settings") && s["settings"].value("passThrough", false);
    })) << stored().dump();
    EXPECT_FALSE(first.window("preference").value("mapped", true)) << first.window("preference").dump();

    RunningApp& second = start(env, /*control=*/false);
    EXPECT_EQ(second.wait_exit(30s), std::optional<int>(0)) << second.stderr_text();
    json pref = first.wait_window("preference", [](const json& w) { return w.value("mapped", false); }, 15s);
    EXPECT_TRUE(pref.value("mapped", false)) << "the preference window stayed hidden: " << pref.dump();
    EXPECT_TRUE(first.window("main").value("visible", false)) << first.window("main").dump();
    // Opened at the click-through switch, in view and focused: the way to turn it off.
    EXPECT_TRUE(first.wait_true("preference",
                                "const s = document.activeElement;"
                                "if (!s || s.getAttribute('role') !== 'switch') return false;"
                                "const label = document.getElementById(s.getAttribute('aria-labelledby'));"
                                "const r = s.getBoundingClientRect();"
                                "return label?.textContent === '窗口穿透' && s.getAttribute('aria-checked') === 'true' &&"
                                "  r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;",
                                20s))
        << first.eval("preference", "return document.activeElement?.outerHTML ?? 'nothing focused'").dump();
    // Marked so that the eye finds it: the kit's focus mark, though focus came from script.
    EXPECT_TRUE(first.wait_true("preference",
                                "const s = getComputedStyle(document.activeElement);"
                                "return `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}` === 'solid 2px rgb(255, 204, 0)';",
                                10s))
        << first.eval("preference", "const s = getComputedStyle(document.activeElement); return `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}`").dump();
    if (!withWatcher)
      sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/second-start-marked-switch.png 2>/dev/null");

    first.call({{"op", "exit"}, {"code", 0}});
    EXPECT_EQ(first.wait_exit(15s), std::optional<int>(0)) << first.stderr_text();
    apps_.clear();
    std::filesystem::remove(config_ / "com.purrbox.desktop" / "pet-settings.json");
  }
}

// On a desktop without a tray a second start is the way back to a hidden cat: it comes back where
// it stood (never dragged, no stored place), not where the window manager maps a new window.
TEST_F(Lifecycle, ASecondStartShowsTheHiddenCatWhereItStood) {
  RunningApp& first = start_ready();
  ASSERT_TRUE(tray_menu(first).is_array());
  XView x;
  const auto wa = x.workarea();
  json placed = first.wait_window("main", [&](const json& w) {
    return w.value("mapped", false) && w.value("x", 0) == wa[0] + wa[2] - w.value("width", 0) - 16 &&
           w.value("y", 0) == wa[1] + wa[3] - w.value("height", 0) - 16;
  }, 20s);
  const std::vector<int> before = xwininfo_geometry(placed.value("xid", 0ul));
  ASSERT_EQ(before.size(), 4u) << placed.dump();
  ASSERT_EQ(before[0], wa[0] + wa[2] - before[2] - 16) << "the cat was not placed: " << placed.dump();
  first.call({{"op", "tray_activate"}, {"item", "toggle-visible"}});
  ASSERT_TRUE(wait_stored_visible(false)) << stored().dump();
  ASSERT_FALSE(first.wait_window("main", [](const json& w) { return !w.value("mapped", true); }).value("mapped", true));

  RunningApp& second = start({}, /*control=*/false);
  EXPECT_EQ(second.wait_exit(30s), std::optional<int>(0)) << second.stderr_text();
  json shown = first.wait_window("main", [&](const json& w) {
    return w.value("mapped", false) && w.value("x", -1) == before[0] && w.value("y", -1) == before[1];
  }, 10s);
  EXPECT_TRUE(shown.value("mapped", false)) << shown.dump();
  EXPECT_EQ(xwininfo_geometry(placed.value("xid", 0ul)), before) << shown.dump();
}

// Without HOME every folder comes from the user's entry in the password database: the lock guards
// the folder the settings are written in, so that no second program writes them. The entry is the
// test's own, in a mount namespace of the program's (bubblewrap, which the web engine brings).
TEST_F(Lifecycle, WithoutHomeTheLockGuardsTheFolderOfTheSettings) {
  ASSERT_EQ(sh("command -v bwrap >/dev/null"), 0) << "needs bwrap (bubblewrap)";
  const std::filesystem::path home = config_ / "home", passwd = config_ / "passwd";
  std::filesystem::create_directories(home);
  {
    // The password database with this user's home folder replaced.
    std::ifstream in("/etc/passwd");
    std::ofstream out(passwd);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      for (size_t start = 0;;) {
        size_t colon = line.find(':', start);
        f.push_back(line.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
      if (f.size() == 7 && f[2] == std::to_string(::getuid())) f[5] = home.string();
      std::string joined;
      for (size_t i = 0; i < f.size(); ++i) joined += (i ? ":" : "") + f[i];
      out << joined << "\n";
    }
  }
  std::vector<std::string> args = {"--dev-bind", "/", "/", "--ro-bind", passwd.string(), "/etc/passwd", "--die-with-parent"};
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    args.insert(args.end(), {"--unsetenv", var});
  args.insert(args.end(), {"--", PURRBOX_EXE});
  apps_.push_back(std::make_unique<RunningApp>("/usr/bin/bwrap", args));
  RunningApp& app = *apps_.back();
  ASSERT_TRUE(app.wait_pages()) << app.stderr_text();

  const std::filesystem::path folder = home / ".config" / "com.purrbox.desktop";
  ASSERT_TRUE(tray_menu(app).is_array());
  app.call({{"op", "tray_activate"}, {"item", "always-on-top"}});
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(folder / "pet-settings.json"); }))
      << "the settings were not written below the home folder";
  // The running program holds the lock of that folder.
  const int fd = ::open((folder / ".instance.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << "no lock file in " << folder;
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock in " << folder << " is not held";
  ::close(fd);
  EXPECT_TRUE(std::filesystem::exists(home / ".local" / "share" / "com.purrbox.desktop"))
      << "the web views' storage is not below the home folder";
}

// A second start with no session bus signals the process the lock file names, so it names the
// holder while it runs and no one once it has ended (its id may go to another process by then).
TEST_F(Lifecycle, TheLockFileNamesItsHolderOnlyWhileItRuns) {
  const std::filesystem::path lock = config_ / "com.purrbox.desktop" / ".instance.lock";
  RunningApp& app = start_ready();
  EXPECT_EQ(read_text(lock), std::to_string(app.pid()) + "\n");
  app.call({{"op", "exit"}, {"code", 0}});
  EXPECT_EQ(app.wait_exit(15s), std::optional<int>(0)) << app.stderr_text();
  EXPECT_EQ(read_text(lock), "");
}

// The lock lives in the settings folder, beside the store's files: a page cannot load it (or its
// siblings) as a store and write over it, so a second start still hands over to the first.
TEST_F(Lifecycle, APageCannotReplaceTheLockSoASecondStartStillHandsOver) {
  const std::map<std::string, std::string> no_bus{{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  const std::filesystem::path folder = config_ / "com.purrbox.desktop";
  RunningApp& first = start_ready(no_bus);
  const std::string held = read_text(folder / ".instance.lock");
  ASSERT_EQ(held, std::to_string(first.pid()) + "\n");
  json answers = run(first, "main", "const out = [];\nfor (const path of ['.instance.lock', " +
                                        json((folder / ".instance.lock").string()).dump() + R"JS(, '.instance.lock.corrupt']) {
      try {
        const rid = await shell.invoke('plugin:store|load', { path });
        await shell.invoke('plugin:store|set', { rid, key: 'pid', value: 1 });
        await shell.invoke('plugin:store|save', { rid });
        out.push('saved ' + path);
      } catch (e) {
        out.push(String(e));
      }
    }
    return out;)JS");
  ASSERT_EQ(answers.size(), 3u) << answers.dump();
  for (const json& a : answers) EXPECT_NE(a.get<std::string>().find("keeps for itself"), std::string::npos) << a;
  EXPECT_EQ(read_text(folder / ".instance.lock"), held);
  EXPECT_FALSE(std::filesystem::exists(folder / ".instance.lock.corrupt"));

  RunningApp& second = start(no_bus, /*control=*/false);
  EXPECT_EQ(second.wait_exit(30s), std::optional<int>(0)) << second.stderr_text();
  EXPECT_TRUE(first.alive());
}

// Out of memory or a driver fault: the page is loaded again, the cat drawn, the tray quits.
TEST_F(Lifecycle, AKilledWebProcessIsReplacedAndTheTrayStillQuits) {
  RunningApp& app = start_ready();
  ASSERT_TRUE(wait_cat(app, 20s)) << app.stderr_text();
  run(app, "main", "window.__beforeCrash = true; return 1");
  std::vector<pid_t> web = children_named(app.pid(), "WebKitWebProces");
  ASSERT_FALSE(web.empty()) << "no web process found";
  for (pid_t p : web) ::kill(p, SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  // A new document (the marker is gone) with the cat drawn in it.
  EXPECT_TRUE(app.wait_true("main", "return window.__beforeCrash === undefined && !!window.__PURRBOX_SHELL__", 20s))
      << app.stderr_text();
  EXPECT_TRUE(wait_cat(app, 20s)) << app.stderr_text();
  EXPECT_LT(std::chrono::steady_clock::now() - killed, 10s) << "the cat took longer than 10 s to come back";
  EXPECT_TRUE(children_named(app.pid(), "WebKitWebProces").size() >= 1);

  json menu = tray_menu(app);
  ASSERT_TRUE(menu.is_array()) << menu.dump();
  // The menu shown may still be the one the crashed page built (its actions went with it) until
  // the new page has set the tray up again: choose quit until the program ends.
  std::optional<int> code;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!code && std::chrono::steady_clock::now() < end) {
    app.call({{"op", "tray_activate"}, {"item", "quit"}});
    code = app.wait_exit(3s);
  }
  EXPECT_EQ(code, std::optional<int>(0)) << app.stderr_text();
}

// The X server goes away (the session ends under it): the pending change is still written.
TEST_F(Lifecycle, TheDisplayGoingAwayStillWritesThePendingChange) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "needs Xvfb";
  int num = 150;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(num)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(num) + "-lock"))
    ++num;
  const std::string display = ":" + std::to_string(num);
  RunningApp xvfb("/usr/bin/Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {}, false);
  auto end = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(num)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(50ms);
  RunningApp& app = start_ready({{"DISPLAY", display}});
  set_pending(app, "settings", {{"opacity", 50}}, /*autoSave=*/false);
  xvfb.stop();
  EXPECT_EQ(app.wait_exit(15s), std::optional<int>(0)) << app.stderr_text();
  EXPECT_EQ(stored(), (json{{"settings", {{"opacity", 50}}}})) << app.stderr_text();
  EXPECT_EQ(read_text(config_ / "com.purrbox.desktop" / ".instance.lock"), "") << "the lock names the ended process";
}

// What a hostile page could ask for: each answered with a refusal at once, the windows never
// frozen, memory flat, nothing outside the named folders.
TEST_F(Lifecycle, FileCommandsFromAPageAreRefusedAtOnce) {
  RunningApp& app = start_ready();
  char tmpl[] = "/tmp/purrbox-files-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(tmpl);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  {
    std::ofstream sparse(dir / "sparse.png", std::ios::binary);
    sparse.seekp((1LL << 30) - 1);
    sparse.put('\0');
  }
  const long rssBefore = rss_kib(app.pid());
  const struct {
    std::string path;
    const char* why;
  } images[] = {
      {"/dev/zero", "it is not a regular file"},
      {(dir / "fifo").string(), "it is not a regular file"},
      {dir.string(), "it is a folder, not a file"},
      {(dir / "sparse.png").string(), "the file is larger than 4 MiB"},
  };
  for (const auto& c : images) {
    SCOPED_TRACE(c.path);
    json r = run(app, "main", "const t0 = performance.now();\n"
                              "const r = await settle(shell.invoke('plugin:image|from_path', { path: " +
                                  json(c.path).dump() + " }));\nreturn { r, ms: performance.now() - t0 };");
    EXPECT_EQ(r["r"], (json{{"err", "failed to read image " + c.path + ": " + c.why}}));
    EXPECT_LT(r.value("ms", 1e9), 1000.0);
  }
  // The other window answered all along.
  EXPECT_EQ(run(app, "preference", "return 1 + 1"), 2);
  EXPECT_LT(rss_kib(app.pid()) - rssBefore, 64 * 1024) << "memory grew";
  std::filesystem::remove_all(dir);

  json r = run(app, "main", R"JS(return [
    await settle(shell.invoke('plugin:path|resolve_directory', { directory: 'Resource', path: '/etc/passwd' })),
    await settle(shell.invoke('plugin:path|resolve_directory', { directory: 'AppConfig', path: '../../.ssh/id_rsa' })),
    await settle(shell.invoke('plugin:path|resolve_directory', { directory: 'Resource', path: 'icons/32x32.png' })),
  ];)JS");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (json{{"err", "path \"/etc/passwd\" must be relative to the folder"}}));
  EXPECT_EQ(r[1], (json{{"err", "path \"../../.ssh/id_rsa\" must not contain \"..\""}}));
  EXPECT_TRUE(r[2].value("ok", "").ends_with("/icons/32x32.png")) << r[2].dump();
}

}  // namespace
}  // namespace purrbox::e2e
