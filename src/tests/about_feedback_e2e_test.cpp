// The preference window's ways out to the desktop and in from the menus: a web address a page
// opens in a new window goes to the desktop's default handler (through GIO, as the run's own XDG
// folders register it), only for http(s), once per click, with the user's environment, and no
// window of the shell's opens for it; the copy button fills the X clipboard; the tray's and the
// cat menu's feedback item show the hidden window with the feedback dialog open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "src/tests/e2e_support.h"
#include "src/tests/fake_backend.h"

namespace purrbox::e2e {
namespace {

class AboutFeedback : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    char tmpl[] = "/tmp/purrbox-open-url-e2e-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "data" / "applications");
    // The run's own browser: writes the environment it was started with, then the address it is
    // given, to files.
    auto handler = root_ / "handler.sh";
    std::ofstream(handler) << "#!/bin/sh\nenv -0 > '" << (root_ / "env").string() << "'\nprintf '%s\\n' \"$1\" >> '"
                           << opened().string() << "'\n";
    ::chmod(handler.c_str(), 0700);
    std::ofstream(root_ / "data" / "applications" / "purrbox-test-open.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\nExec=" << handler.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/file;text/plain;\n";
    std::ofstream(root_ / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=purrbox-test-open.desktop\n"
           "x-scheme-handler/https=purrbox-test-open.desktop\nx-scheme-handler/file=purrbox-test-open.desktop\n"
           "text/plain=purrbox-test-open.desktop\n";
  }
  void TearDown() override {
    AppTest::TearDown();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  // The run's own folders, where its browser is registered; `env` adds to its environment.
  void start(bool wait_pages = true, std::map<std::string, std::string> env = {}) {
    env.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
    env.emplace("XDG_DATA_HOME", (root_ / "data").string());
    AppTest::start("", env, wait_pages);
  }
  // A button over the shown preference page whose click runs `onclick` (a function body), clicked
  // with the real pointer.
  void click_new_button(const std::string& onclick) {
    ASSERT_TRUE(app_->call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
    ASSERT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();
    run("preference", "document.getElementById('probe')?.remove();\n"
                      "const b = document.createElement('button');\n"
                      "b.id = 'probe';\n"
                      "b.style.cssText = 'position:fixed;left:300px;top:300px;width:100px;height:40px;z-index:99999';\n"
                      "b.onclick = () => {" + onclick + "};\n"
                      "document.body.appendChild(b);\n"
                      "return true;");
    json pref = window("preference");
    const int x = pref.value("x", 0) + 350, y = pref.value("y", 0) + 320;
    sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  // The environment the handler was last started with.
  std::map<std::string, std::string> handler_environment() const {
    std::map<std::string, std::string> out;
    std::stringstream in(read_text(root_ / "env"));
    for (std::string entry; std::getline(in, entry, '\0');)
      if (auto eq = entry.find('='); eq != std::string::npos) out[entry.substr(0, eq)] = entry.substr(eq + 1);
    return out;
  }
  bool tray_ready() {
    json t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
    return t.value("ok", false) && t["tray"]["menu"].size() > 0;
  }
  // The feedback dialog open in the focused preference window.
  static constexpr const char* kDialogOpen =
      "return [...document.querySelectorAll('[role=\"dialog\"]')].filter((d) => d.textContent.includes('意见反馈')).length === 1"
      " && document.hasFocus();";
  std::filesystem::path opened() const { return root_ / "opened.txt"; }
  json window(const std::string& label) {
    json list = app_->call({{"op", "windows"}}).value("windows", json::array());
    for (const auto& w : list)
      if (w.value("label", "") == label) return w;
    return json();
  }
  template <class Pred>
  bool wait(Pred pred, std::chrono::milliseconds timeout = 20s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return pred();
  }

  std::filesystem::path root_;
};

TEST_F(AboutFeedback, AClickedHttpsAddressReachesTheDesktopHandlerAndNothingElseOpens) {
  start();
  ASSERT_TRUE(app_->call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
  ASSERT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();

  // Three buttons over the page, each opening its address as the update dialog does.
  run("preference", R"JS(
    const urls = ['javascript:document.title="hijacked"', 'file:///etc/hostname', 'https://x.test/a.exe?b=1'];
    urls.forEach((url, i) => {
      const b = document.createElement('button');
      b.id = 'open-' + i;
      b.textContent = 'open ' + i;
      b.style.cssText = `position:fixed;left:${300 + i * 120}px;top:300px;width:100px;height:40px;z-index:99999`;
      b.onclick = () => window.open(url, '_blank', 'noopener,noreferrer');
      document.body.appendChild(b);
    });
    return true;)JS");

  json pref = window("preference");
  int left = pref.value("x", 0), top = pref.value("y", 0);
  for (int i = 0; i < 3; ++i) {
    int x = left + 300 + i * 120 + 50, y = top + 300 + 20;
    sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  ASSERT_TRUE(wait([&] { return read_text(opened()).find("https://x.test/a.exe?b=1") != std::string::npos; }))
      << "the handler got: " << read_text(opened()) << "\n" << app_->stderr_text();
  // The https click came last; a launch of the other two would have started before it. Give a
  // stray one the time to write before reading what arrived.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(read_text(opened()), "https://x.test/a.exe?b=1\n");
  EXPECT_NE(run("preference", "return document.title;").get<std::string>(), "hijacked");
  EXPECT_EQ(app_->call({{"op", "windows"}}).value("windows", json::array()).size(), 2u);
}

// On a desktop where nothing opens https addresses (a fresh user, a minimal desktop: the run's
// data folders hold no application at all), "去下载" in the update dialog is no silent failure:
// standard error says it, and the preference window shows the address to copy, in its language.
TEST_F(AboutFeedback, WithNoBrowserTheUpdateDialogsDownloadShowsTheAddress) {
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  const std::string url = "https://purrbox.test/download/0.7.0?from=app";
  ASSERT_NE(testing::local_post_status_line(testing::kAppServerPort, "/__control/seed",
                                            json{{"release", {{"version", "0.7.0"}, {"download_url", url}}}}.dump())
                .find(" 200"),
            std::string::npos);
  // The system's data folder as the run sees it: everything of it but the applications (GSettings
  // schemas, MIME types and icons stay, as a desktop has them).
  std::filesystem::create_directories(root_ / "empty-data");
  std::filesystem::create_directories(root_ / "share");
  for (const auto& e : std::filesystem::directory_iterator("/usr/share"))
    if (e.path().filename() != "applications") std::filesystem::create_directory_symlink(e.path(), root_ / "share" / e.path().filename());
  for (const std::string language : {"zh-CN", "en"}) {
    SCOPED_TRACE(language);
    const bool en = language == "en";
    std::filesystem::remove(opened());
    // The settings file where this run's config folder keeps it.
    std::filesystem::create_directories(root_ / "config" / "com.purrbox.desktop");
    std::ofstream(root_ / "config" / "com.purrbox.desktop" / "pet-settings.json")
        << R"({"settings": {"language": ")" + language + R"("}})";
    AppTest::start("",
                   {{"XDG_CONFIG_HOME", (root_ / "config").string()},
                    {"XDG_DATA_HOME", (root_ / "empty-data").string()},
                    {"XDG_DATA_DIRS", (root_ / "share").string()},
                    {"XDG_CONFIG_DIRS", (root_ / "empty-data").string()}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(app_->call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
    ASSERT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();
    // Where a user clicks: the middle of an element found by its text, on the screen.
    auto click_text = [&](const std::string& selector, const std::string& text) {
      json at;
      wait([&] {
        at = run("preference", "const e = [...document.querySelectorAll(" + json(selector).dump() +
                                   ")].find((n) => n.textContent.trim() === " + json(text).dump() +
                                   "); if (!e || e.getAnimations({ subtree: true }).some((a) => a.playState === 'running')) return null;"
                                   " const r = e.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
        return at.is_array();
      });
      ASSERT_TRUE(at.is_array()) << "no " << text << " in " << run("preference", "return document.body.innerText");
      json pref = window("preference");
      sh("xdotool mousemove " + std::to_string(pref.value("x", 0) + at[0].get<int>()) + " " +
         std::to_string(pref.value("y", 0) + at[1].get<int>()) + " sleep 0.2 click 1");
    };
    // A section chosen: the release check finds 0.7.0 and the dialog opens; then its download.
    click_text("button", en ? "About" : "关于");
    if (HasFatalFailure()) return;
    click_text("[role=\"dialog\"] button", en ? "Download" : "去下载");
    if (HasFatalFailure()) return;
    const std::string text = en ? "No browser opened. Copy this address into your browser: " + url
                                : "没有能打开此地址的浏览器，请复制后在浏览器中打开：" + url;
    EXPECT_TRUE(wait_page("preference", "return [...document.querySelectorAll('[data-purrbox-notify-root] output')]"
                                        ".some((n) => n.textContent === " + json(text).dump() + ")", 20s))
        << run("preference", "return document.body.innerText") << "\n" << app_->stderr_text() << "\nexit: " << app_->wait_exit(100ms).value_or(-1);
    EXPECT_TRUE(wait([&] {
      return app_->stderr_text().find("purrbox: window preference could not open " + url + " in a browser: ") !=
             std::string::npos;
    })) << app_->stderr_text();
    // The dialog closed as the download asks; the notice's text can be selected to copy it.
    EXPECT_EQ(run("preference", "return document.querySelectorAll('[role=\"dialog\"]').length"), 0);
    EXPECT_NE(run("preference", "const s = getComputedStyle(document.querySelector('[data-purrbox-notify-root] output span:nth-child(2)'));"
                                " return s.webkitUserSelect || s.userSelect;"), "none");
    sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/no-browser-" + language + ".png 2>/dev/null");
    EXPECT_FALSE(std::filesystem::exists(opened()));
    app_.reset();
  }
}

// The engine lets everything a click's handler opens, and what the timers it sets open soon
// after, pass for the user's doing: the desktop's browser is started for the first alone, and the
// others are refused, each with a line saying so.
TEST_F(AboutFeedback, EachClickStartsTheDesktopHandlerOnceAtMost) {
  start();
  const struct {
    const char* name;
    const char* onclick;
    const char* opened;
    std::vector<std::string> refused;
  } cases[] = {
      {"many opens", "for (const n of [1, 2, 3, 4]) window.open('https://x.test/many-' + n, '_blank');", "many-1",
       {"many-2", "many-3", "many-4"}},
      {"an open and a link with a target",
       "window.open('https://x.test/link-1', '_blank');"
       "const a = document.createElement('a'); a.href = 'https://x.test/link-2'; a.target = '_blank';"
       "document.body.appendChild(a); a.click(); a.remove();",
       "link-1", {"link-2"}},
      {"an open and one from a timer",
       "window.open('https://x.test/timer-1', '_blank');"
       "setTimeout(() => window.open('https://x.test/timer-2', '_blank'), 50);",
       "timer-1", {"timer-2"}},
  };
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expected += "https://x.test/" + std::string(c.opened) + "\n";
    click_new_button(c.onclick);
    auto refused = [&](const std::string& path) {
      return app_->stderr_text().find("opens one web address per click: refused https://x.test/" + path + "\n") !=
             std::string::npos;
    };
    wait([&] {
      return read_text(opened()) == expected && std::all_of(c.refused.begin(), c.refused.end(), refused);
    });
    EXPECT_EQ(read_text(opened()), expected);
    for (const auto& path : c.refused)
      EXPECT_TRUE(refused(path)) << path << " was not refused:\n" << app_->stderr_text();
  }
}

// A browser started for the user gets the user's environment: not the engine variables the shell
// set for its web processes, nor the test harness's switches; and a restart starts the program
// from the environment it started with, so the same holds after one.
TEST_F(AboutFeedback, TheDesktopHandlerGetsTheUsersEnvironmentAlsoAfterARestart) {
  start(true, {{"JSC_gcMaxHeapSize", "123"}, {"PURRBOX_CONSOLE", "0"}, {"PURRBOX_AUTOMATION", "0"}});
  auto users = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::map<std::string, std::optional<std::string>> expected{
      {"JSC_gcMaxHeapSize", "123"},
      {"JSC_useGenerationalGC", users("JSC_useGenerationalGC")},
      {"JSC_thresholdForOptimizeAfterWarmUp", users("JSC_thresholdForOptimizeAfterWarmUp")},
      {"MALLOC_ARENA_MAX", users("MALLOC_ARENA_MAX")},
      {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", users("WEBKIT_SKIA_ENABLE_CPU_RENDERING")},
      {"PURRBOX_TEST_CONTROL", std::nullopt},
      {"PURRBOX_AUTOMATION", std::nullopt},
      {"PURRBOX_CONSOLE", std::nullopt},
  };
  for (const std::string phase : {"first-start", "restarted"}) {
    SCOPED_TRACE(phase);
    if (phase == "restarted") {
      app_->eval("preference", "window.__beforeRestart = true;"
                               "window.__PURRBOX_SHELL__.invoke('plugin:process|restart', {}); return null;");
      ASSERT_TRUE(app_->wait_true("preference",
                                  "return !window.__beforeRestart && typeof window.__PURRBOX_SHELL__ === 'object'"
                                  " && document.readyState !== 'loading';",
                                  30s))
          << app_->stderr_text();
      ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
    }
    click_new_button("window.open('https://x.test/" + phase + "', '_blank');");
    ASSERT_TRUE(wait([&] { return read_text(opened()).find("https://x.test/" + phase + "\n") != std::string::npos; }))
        << "the handler got: " << read_text(opened()) << "\n" << app_->stderr_text();
    const auto env = handler_environment();
    EXPECT_TRUE(env.contains("PATH"));
    for (const auto& [name, value] : expected) {
      auto it = env.find(name);
      EXPECT_EQ(it == env.end() ? std::nullopt : std::optional<std::string>(it->second), value) << name;
    }
  }
}

TEST_F(AboutFeedback, TheCopyButtonPutsTheTwoLinesOnTheXClipboard) {
  if (sh("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "needs xclip";
  start();
  ASSERT_TRUE(app_->call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
  ASSERT_TRUE(wait_page("preference", R"JS(
    const about = [...document.querySelectorAll('nav button, aside button, button')].find((b) => b.textContent.trim() === '关于');
    if (!about) return false;
    about.click();
    const copy = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '复制软件信息');
    if (!copy) return false;
    copy.click();
    return true;)JS"));
  ASSERT_TRUE(wait_page("preference", "return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === '已复制');"))
      << app_->stderr_text();
  std::string clip;
  wait([&] {
    FILE* p = ::popen("xclip -selection clipboard -o 2>/dev/null", "r");
    if (!p) return false;
    char buf[256];
    clip.clear();
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) clip.append(buf, n);
    ::pclose(p);
    return !clip.empty();
  });
  EXPECT_EQ(clip, "PurrBox v0.6.0\nPurrBox desktop pet");
}

TEST_F(AboutFeedback, TheTrayAndCatMenuFeedbackItemsShowTheHiddenWindowWithTheDialog) {
  start();
  const std::string dialog_open = kDialogOpen;
  ASSERT_TRUE(wait([&] { return tray_ready(); })) << app_->stderr_text();
  ASSERT_FALSE(window("preference").value("visible", true));
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "feedback"}}).value("ok", false));
  EXPECT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();
  EXPECT_TRUE(wait_page("preference", dialog_open)) << app_->stderr_text();

  // Closed (again after the second send, 200 ms after the first) and hidden; then from the cat's
  // own menu.
  ASSERT_TRUE(wait_page("preference", R"JS(
    if (document.querySelectorAll('[role="dialog"]').length > 0) {
      window.__closedSince = 0;
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      return false;
    }
    window.__closedSince ||= Date.now();
    return Date.now() - window.__closedSince > 600;)JS"));
  ASSERT_TRUE(app_->call({{"op", "hide"}, {"label", "preference"}}).value("ok", false));
  ASSERT_TRUE(wait([&] { return !window("preference").value("mapped", true); }));
  json cat = window("main");
  const int cx = cat.value("x", 0) + cat.value("width", 0) / 2, cy = cat.value("y", 0) + cat.value("height", 0) / 2;
  bool chosen = wait([&] {
    sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 3");
    return wait([&] { return app_->call({{"op", "menu_choose"}, {"item", "feedback"}}).value("ok", false); }, 3s);
  });
  ASSERT_TRUE(chosen) << app_->stderr_text();
  EXPECT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();
  EXPECT_TRUE(wait_page("preference", dialog_open)) << app_->stderr_text();
}

// Chosen as soon as the tray is there, while window "preference" has not loaded its page yet (it
// loads after the cat's first frame): the page's feedback listener comes later than both sends.
TEST_F(AboutFeedback, TheTrayFeedbackItemChosenRightAfterStartOpensTheDialogOnceThePageIsUp) {
  start(false);
  ASSERT_TRUE(wait([&] { return tray_ready(); })) << app_->stderr_text();
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "feedback"}}).value("ok", false));
  EXPECT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();
  ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
  EXPECT_TRUE(wait_page("preference", kDialogOpen)) << app_->stderr_text();
}

}  // namespace
}  // namespace purrbox::e2e
