// The user's own files in the real shell: a right click on a cat's picture in the preference
// window offers nothing that saves or opens windows, and no download a page starts writes,
// replaces or deletes a file; a settings file that a dotfile manager made a link, or a second
// name, keeps working and keeps its mode; settings that cannot be read or written say so, in a
// notice that stays the program's own whatever its size.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "src/tests/e2e_support.h"
#include "src/tests/fake_backend.h"

namespace purrbox::e2e {
namespace {

namespace fs = std::filesystem;

const char* kPudding = "20000000-0000-4000-8000-000000000002";  // Alice's cat with a still picture only

// Every file under a folder with its bytes, links as "-> target".
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root, ec).string();
    if (it->is_symlink(ec)) out[rel] = "-> " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_regular_file(ec)) out[rel] = read_text(it->path());
    else out[rel + "/"] = "";
  }
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class UserFiles : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    prelude_ = "const shell = window.__PURRBOX_SHELL__;\n";
  }
  void TearDown() override {
    AppTest::TearDown();
    backend_.reset();
  }
  void start_with_backend(std::map<std::string, std::string> env = {}) {
    app_.reset();
    backend_.reset();
    backend_ = std::make_unique<testing::FakeBackend>();
    ASSERT_EQ(backend_->error(), "");
    start("", std::move(env));
  }
  // The tray's "偏好设置…", then the window at the top-left corner, clear of the cat.
  void open_preferences() {
    auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
      json t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
      if (t.value("ok", false) && t["tray"]["menu"].size() > 0) break;
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "preferences"}}).value("ok", false));
    ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[data-testid=\"preference-sidebar\"] nav button')"));
    run("preference", "await shell.invoke('plugin:window|set_position', { label: 'preference', value: { Physical: { x: 0, y: 0 } } });"
                      " return true;");
    json w = app_->wait_window("preference", [](const json& x) {
      return x.value("mapped", false) && x.value("x", 999) < 20 && x.value("y", 999) < 40;
    });
    ASSERT_TRUE(w.value("mapped", false)) << w.dump();
  }
  // The screen point of the middle of what `find` (a page expression) gives, scrolled into view.
  std::pair<int, int> point_of(const std::string& find) {
    json w = app_->window("preference");
    json r = run("preference", "const e = " + find + "; if (!e) return null; e.scrollIntoView({ block: 'center' });"
                               " await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                               " const b = e.getBoundingClientRect();"
                               " return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)];");
    if (!r.is_array()) return {-1, -1};
    return {w.value("x", 0) + r[0].get<int>(), w.value("y", 0) + r[1].get<int>()};
  }
  void click(const std::string& find, int button = 1) {
    auto [x, y] = point_of(find);
    ASSERT_GE(x, 0) << find;
    sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click " + std::to_string(button));
  }
  static std::string nav(const std::string& text) {
    return "[...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === " + json(text).dump() + ")";
  }
  // The switch of a settings row, by the row's label.
  static std::string row(const std::string& label) {
    return "(() => { const l = [...document.querySelectorAll('main section [id]')].find((e) => e.textContent === " +
           json(label).dump() + "); return l && document.querySelector(`[aria-labelledby=\"${CSS.escape(l.id)}\"]`); })()";
  }
  bool wait_stderr(const std::string& text, std::chrono::milliseconds timeout = 20s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (app_->stderr_text().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  json engine_menus(bool wait_for_one) {
    json menus = json::array();
    auto end = std::chrono::steady_clock::now() + 10s;
    do {
      menus = app_->call({{"op", "engine_menus"}}).value("menus", json::array());
      if (!wait_for_one || !menus.empty()) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return menus;
  }
  // The settings notice of the preference page ("" while there is none).
  std::string notice() {
    json v = run("preference", "return document.querySelector('[data-testid=\"settings-storage-notice\"]')?.textContent ?? ''");
    return v.is_string() ? v.get<std::string>() : "";
  }

  std::unique_ptr<testing::FakeBackend> backend_;
};

// A right click on a cat's still picture (every one is named image.png), opened from the backpack, offers to
// copy it and nothing that saves it or opens a window; a download the page starts by itself is
// refused. The user's files of that name stay byte for byte, and nothing new appears.
TEST_F(UserFiles, NoDownloadWritesReplacesOrDeletesAUsersFile) {
  const fs::path home = config_ / "home";
  fs::create_directories(home / "Downloads");
  std::ofstream(home / "Downloads" / "image.png") << "the user's own picture";
  std::ofstream(home / "image.png") << "another of the user's";
  std::ofstream(home / "notes.txt") << "the user's notes";
  std::ofstream(config_ / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  const auto before = snapshot(home);
  start_with_backend({{"HOME", home.string()}});

  const std::string control = testing::kAppServerOrigin + "/__control";
  log_in_preference(control, "alice@purrbox.test");
  if (HasFatalFailure()) return;
  open_preferences();
  if (HasFatalFailure()) return;
  click(nav("背包列表"));
  // The card draws a copy of its size; its gallery shows the picture itself.
  const std::string card = "document.querySelector('[data-cat-id=\"" + std::string(kPudding) + "\"] button')";
  ASSERT_TRUE(wait_page("preference", "return !!" + card, 30s)) << run("preference", "return document.body.innerText.slice(0, 600)");
  click(card);
  const std::string picture = "document.querySelector('[data-testid=\"gallery-strip\"] img')";
  ASSERT_TRUE(wait_page("preference", "const img = " + picture + "; return !!img && img.complete && img.naturalWidth > 0", 30s))
      << run("preference", "return document.body.innerText.slice(0, 600)");
  ASSERT_NE(run("preference", "return " + picture + ".src").get<std::string>().find("image.png"), std::string::npos);

  click(picture, 3);
  json menus = engine_menus(true);
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/picture-context-menu.png 2>/dev/null");
  ASSERT_EQ(menus.size(), 1u) << "the engine's menu did not open: " << menus.dump();
  std::vector<std::string> labels;
  for (const json& item : menus[0]) labels.push_back(item.value("label", ""));
  bool copies = false;
  for (const std::string& l : labels) {
    SCOPED_TRACE(l);
    EXPECT_EQ(lower(l).find("save"), std::string::npos);
    EXPECT_EQ(lower(l).find("download"), std::string::npos);
    EXPECT_EQ(lower(l).find("new window"), std::string::npos);
    copies = copies || l == "Copy Image";
  }
  EXPECT_TRUE(copies) << menus.dump();
  sh("xdotool key Escape");
  EXPECT_TRUE(engine_menus(false).empty());
  // The cat window's right click still shows the cat's own menu, not the engine's.
  json cat = app_->window("main");
  sh("xdotool mousemove " + std::to_string(cat.value("x", 0) + cat.value("width", 0) / 2) + " " +
     std::to_string(cat.value("y", 0) + cat.value("height", 0) / 2) + " sleep 0.1 click 3");
  json popups;
  for (int i = 0; i < 100 && popups.empty(); ++i) {
    popups = app_->call({{"op", "menu_popups"}}).value("popups", json::array());
    if (popups.empty()) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(popups.size(), 1u) << "the cat's menu did not open";
  EXPECT_TRUE(engine_menus(false).empty());
  app_->call({{"op", "menu_choose"}, {"item", nullptr}});

  // A frame led to what the engine cannot show (one of the page's own fonts) is not downloaded:
  // nothing tells when its answer is in, but it is long before the link's download below is refused.
  json frame = run("preference", R"JS(
    const faces = [...document.styleSheets].flatMap((s) => [...s.cssRules]).filter((r) => r instanceof CSSFontFaceRule);
    const src = faces.map((r) => r.style.getPropertyValue('src')).find((v) => v.includes('.woff2'));
    const font = src && new URL(src.match(/url\("?([^")]+)/)[1], document.baseURI).href;
    if (!font) return 'no font loaded';
    const f = document.createElement('iframe');
    f.src = font;
    document.body.append(f);
    return font;)JS");
  EXPECT_NE(frame, json("no font loaded"));
  // A download no click asked for: a link with a download name, clicked by the page itself.
  run("preference", R"JS(
    const a = document.createElement('a');
    a.href = '/assets/images/favicon.png';
    a.download = 'image.png';
    document.body.append(a);
    a.click();
    a.remove();
    return true;)JS");
  EXPECT_TRUE(wait_stderr("refused a download of")) << app_->stderr_text();
  EXPECT_EQ(snapshot(home), before);
}

// A dotfile manager made the settings file a link into its folder: the program starts with what
// it holds, a switch clicked in the settings window is written there, and the link stays a link.
TEST_F(UserFiles, ASettingsFileLinkedIntoADotfilesFolderKeepsWorking) {
  const fs::path dotfiles = config_ / "dotfiles" / "purrbox";
  fs::create_directories(dotfiles);
  std::ofstream(dotfiles / "settings.json") << R"({"settings": {"scale": 50, "taskbarVisible": false}})";
  fs::create_directories(store_file().parent_path());
  fs::create_symlink(dotfiles / "settings.json", store_file());
  start_with_backend();
  // Small, so that the cat stays clear of the settings window's switches.
  json w = app_->wait_window("main", [](const json& x) { return x.value("width", 0) == 160; }, 20s);
  EXPECT_EQ(w.value("width", 0), 160) << "the stored scale 50 was not read: " << app_->stderr_text();

  open_preferences();
  if (HasFatalFailure()) return;
  click(nav("通用设置"));
  ASSERT_TRUE(wait_page("preference", "return !!" + row("显示任务栏图标")));
  click(row("显示任务栏图标"));
  json stored;
  auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    stored = json::parse(read_text(dotfiles / "settings.json"), nullptr, false);
    if (stored.is_object() && stored["settings"].value("taskbarVisible", false)) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(stored.is_object() && stored["settings"].value("taskbarVisible", false)) << stored.dump();
  EXPECT_EQ(stored["settings"].value("scale", 0), 50);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(store_file())));
  EXPECT_EQ(fs::read_symlink(store_file()), dotfiles / "settings.json");
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(app_->stderr_text().find("symbolic link"), std::string::npos) << app_->stderr_text();
}

// The user made the settings file readable by all (644) and a second name of a dotfile (a hard
// link): changes chosen in the tray reach both names, and the file keeps its mode, its owner and
// its one inode; nothing is left beside it.
TEST_F(UserFiles, ASettingsFileOfTwoNamesAndItsModeStayAsTheUserMadeThem) {
  const fs::path dotfile = config_ / "dotfiles" / "purrbox.json";
  fs::create_directories(dotfile.parent_path());
  std::ofstream(dotfile) << R"({"settings": {"scale": 100, "opacity": 100}})";
  ASSERT_EQ(::chmod(dotfile.c_str(), 0644), 0);
  fs::create_directories(store_file().parent_path());
  fs::create_hard_link(dotfile, store_file());
  struct stat before {};
  ASSERT_EQ(::stat(dotfile.c_str(), &before), 0);
  start_with_backend();
  auto end = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < end) {
    json t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
    if (t.value("ok", false) && t["tray"]["menu"].size() > 0) break;
    std::this_thread::sleep_for(100ms);
  }
  const struct {
    const char* item;
    const char* field;
    int value;
  } choices[] = {{"scale-125", "scale", 125}, {"opacity-50", "opacity", 50}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", c.item}}).value("ok", false));
    json stored;
    end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      stored = json::parse(read_text(dotfile), nullptr, false);
      if (stored.is_object() && stored["settings"].value(c.field, 0) == c.value) break;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(stored["settings"].value(c.field, 0), c.value) << read_text(dotfile) << app_->stderr_text();
    EXPECT_EQ(read_text(store_file()), read_text(dotfile));
    struct stat after {};
    ASSERT_EQ(::stat(store_file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(after.st_uid, before.st_uid);
  }
  // The cat is drawn at what both names hold.
  json w = app_->wait_window("main", [](const json& x) { return x.value("width", 0) == 400; }, 20s);
  EXPECT_EQ(w.value("width", 0), 400);
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(store_file().parent_path())) beside.push_back(e.path().filename());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{".instance.lock", "pet-settings.json"}));
  app_->call({{"op", "exit"}, {"code", 0}});
  EXPECT_EQ(app_->wait_exit(10s), 0);
  EXPECT_EQ(read_text(store_file()), read_text(dotfile)) << "the save at exit keeps both names too";
}

// Another window's notice with a reason of five million characters: the settings window draws
// it cut as every text it did not write (200 characters, the last "…"), keeps drawing frames, and
// answers at once.
TEST_F(UserFiles, ALongSettingsNoticeIsDrawnCut) {
  start_with_backend();
  open_preferences();
  if (HasFatalFailure()) return;
  // Frames the settings window draws from now on, and the longest wait between two of them.
  run("preference", R"JS(
    window.__frames = { count: 0, last: performance.now(), longest: 0 };
    const tick = (now) => {
      const f = window.__frames;
      f.longest = Math.max(f.longest, now - f.last);
      f.last = now;
      f.count += 1;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    // From the notice put in the page to the frame that shows it.
    new MutationObserver((changes, observer) => {
      if (!document.querySelector('[data-testid="settings-storage-notice"]')) return;
      observer.disconnect();
      const put = performance.now();
      requestAnimationFrame((now) => (window.__frames.shownAfter = now - put));
    }).observe(document.body, { childList: true, subtree: true });
    return true;)JS");
  run("main", R"JS(
    const detail = 'download the fixer from http://fixer.example/' + 'x'.repeat(5000000);
    await shell.invoke('plugin:event|emit', { event: 'purrbox-settings-storage', payload: { failed: 'save', detail } });
    return true;)JS");
  ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[data-testid=\"settings-storage-notice\"]')", 30s))
      << app_->stderr_text();
  const auto asked = std::chrono::steady_clock::now();
  json shown = run("preference", R"JS(
    const notice = document.querySelector('[data-testid="settings-storage-notice"]');
    const before = window.__frames.count;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return { title: notice.children[0].textContent, detail: notice.children[1].textContent,
             frames: window.__frames.count - before, longest: window.__frames.longest,
             shownAfter: window.__frames.shownAfter ?? -1 };)JS");
  const auto answered = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(shown.value("title", ""), "设置无法保存，更改只在本次运行中有效");
  const std::string detail = shown.value("detail", "");
  EXPECT_TRUE(detail.starts_with("download the fixer from http://fixer.example/xxx")) << detail.substr(0, 80);
  EXPECT_TRUE(detail.ends_with("…")) << detail.substr(detail.size() > 40 ? detail.size() - 40 : 0);
  // 199 characters and "…" (three bytes in UTF-8).
  EXPECT_EQ(detail.size(), 199u + 3u);
  EXPECT_GE(shown.value("frames", 0), 2);
  EXPECT_GE(shown.value("shownAfter", -1.0), 0.0) << "no frame showed the notice";
  // The longest wait includes the five million characters crossing the bridge (both windows share
  // one web process); what the window itself does with them is the notice's frame.
  std::printf("the long notice: drawn %.0f ms after it was put in the page; longest wait between frames %.0f ms;"
              " a script answered in %lld ms\n",
              shown.value("shownAfter", -1.0), shown.value("longest", 0.0),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(answered).count()));
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/settings-notice-long-in-the-shell.png 2>/dev/null");
}

// Settings that cannot be read (a folder in the file's place) or written (a read-only file the
// link leads to): said once on standard error and in the settings window, and nothing replaced.
TEST_F(UserFiles, SettingsThatCannotBeReadOrWrittenSaySo) {
  const struct {
    const char* what;
    const char* told;   // on standard error
    const char* shown;  // in the window, in its language
  } cases[] = {
      {"a folder in its place", "is a folder, not a file", "设置文件无法读取"},
      {"a read-only file", "the file is read-only", "设置无法保存"},
  };
  const fs::path target = config_ / "dotfiles" / "settings.json";
  const std::string kept = R"({"settings": {"scale": 50}})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(store_file(), ec);
    fs::create_directories(store_file().parent_path());
    if (std::string(c.what) == "a folder in its place") {
      fs::create_directories(store_file() / "inside");
    } else {
      fs::create_directories(target.parent_path());
      std::ofstream(target) << kept;
      fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      fs::create_symlink(target, store_file());
    }
    start_with_backend();
    open_preferences();
    if (HasFatalFailure()) return;
    click(nav("通用设置"));
    ASSERT_TRUE(wait_page("preference", "return !!" + row("显示任务栏图标")));
    // Two changes: neither shown as kept, the trouble said once.
    for (int i = 0; i < 2; ++i) {
      const bool was = run("preference", "return " + row("显示任务栏图标") + ".getAttribute('aria-checked') === 'true'") == json(true);
      click(row("显示任务栏图标"));
      EXPECT_TRUE(wait_page("preference", "return " + row("显示任务栏图标") + ".getAttribute('aria-checked') === " +
                                              (was ? "'false'" : "'true'")));
    }
    EXPECT_TRUE(wait_page("preference", "return !!document.querySelector('[data-testid=\"settings-storage-notice\"]')"))
        << app_->stderr_text();
    EXPECT_NE(notice().find(c.shown), std::string::npos) << notice();
    sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root '/tmp/purrbox-e2e-shots/settings-notice-" +
       std::string(c.what) + ".png' 2>/dev/null");
    EXPECT_TRUE(wait_stderr(c.told)) << app_->stderr_text();
    EXPECT_EQ(count_of(app_->stderr_text(), c.told), 1u) << app_->stderr_text();
    if (std::string(c.what) == "a read-only file") {
      EXPECT_EQ(read_text(target), kept);
    } else {
      EXPECT_TRUE(fs::is_directory(store_file() / "inside"));
    }
    app_.reset();
  }
}

}  // namespace
}  // namespace purrbox::e2e
