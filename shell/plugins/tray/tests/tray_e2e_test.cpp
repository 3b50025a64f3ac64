// The tray and menus in the real shell under the test display: a page builds the pet's tray menu,
// the test control channel and a StatusNotifier watcher of our own see it, choices reach the page,
// and a popup answers after the chosen item's action.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "shell/plugins/tray/tests/tray_session.h"
#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

using shell::tray::testing::PrivateBus;
using shell::tray::testing::Watcher;

// The pet's tray menu, built in the page as the pet pages build it (one channel per item), with
// every chosen id logged in window.__log. Its tray is "test-tray", apart from the pages' own.
const char* kBuild = R"JS(
  const shell = window.__PURRBOX_SHELL__;
  window.__log = window.__log || [];
  const rids = (window.__rids = window.__rids || []);
  const item = async (kind, options) => {
    const handler = shell.transformCallback((id) => window.__log.push('action:' + id));
    const [rid] = await shell.invoke('plugin:menu|new', { kind, options, handler });
    rids.push(rid);
    return [rid, kind];
  };
  const choices = async (text, prefix, list, value) => {
    const items = [];
    for (const c of list) items.push(await item('Check', { id: prefix + c, text: c + '%', checked: c === value }));
    return item('Submenu', { text, items });
  };
  window.__buildPetMenu = async (s, cat) => {
    const items = [
      await item('MenuItem', { id: 'preferences', text: '偏好设置…' }),
      await item('MenuItem', { id: 'toggle-visible', text: s.visible ? '隐藏猫咪' : '显示猫咪' }),
      await item('Predefined', { item: 'Separator' }),
      await item('Check', { id: 'pass-through', text: '鼠标穿透', checked: s.passThrough }),
      await item('Check', { id: 'always-on-top', text: '始终置顶', checked: s.alwaysOnTop }),
      await choices('窗口大小', 'scale-', [50, 75, 100, 125, 150], s.scale),
      await choices('不透明度', 'opacity-', [25, 50, 75, 100], s.opacity),
    ];
    if (cat) {
      items.push(await item('Predefined', { item: 'Separator' }));
      for (const [id, text] of [['pet', '摸摸'], ['feed', '喂食'], ['cute', '撒娇']]) items.push(await item('MenuItem', { id, text }));
    }
    items.push(await item('Predefined', { item: 'Separator' }));
    items.push(await item('MenuItem', { id: 'feedback', text: '意见反馈（测试版）…' }));
    items.push(await item('MenuItem', { id: 'quit', text: '退出 PurrBox' }));
    return item('Menu', { items });
  };
  // Whether the desktop shows trays, as the shell tells this page about the icon.
  window.__hosted = [];
  await shell.invoke('plugin:event|listen', { event: 'purrbox-tray-hosted', target: { kind: 'Any' },
      handler: shell.transformCallback((e) => e.payload.id === 'test-tray' && window.__hosted.push(e.payload.hosted)) });
  const settings = { visible: true, passThrough: false, alwaysOnTop: true, scale: 125, opacity: 75 };
  const menu = await window.__buildPetMenu(settings, false);
  const [tray] = await shell.invoke('plugin:tray|new', { options: { id: 'test-tray', menu,
      tooltip: 'PurrBox v0.6.0', showMenuOnLeftClick: true }, handler: shell.transformCallback(() => {}) });
  window.__tray = tray;
  window.__menu = menu;
  return { tray, menu };
)JS";

class TrayE2E : public ::testing::Test {
 protected:
  void start(bool withWatcher) {
    if (!have_display()) GTEST_SKIP() << "needs the test display (scripts/with-display.sh)";
    bus_ = std::make_unique<PrivateBus>();
    ASSERT_FALSE(bus_->address().empty());
    if (withWatcher) {
      watcher_ = std::make_unique<Watcher>(bus_->address());
      ASSERT_TRUE(watcher_->ready());
    }
    app_ = std::make_unique<RunningApp>(PURRBOX_EXE, std::vector<std::string>{},
                                        std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", bus_->address()}});
    ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
  }
  void TearDown() override {
    // A clean exit takes the icons off the bus and deletes their icon files.
    if (app_ && app_->alive()) {
      app_->call({{"op", "exit"}, {"code", 0}});
      app_->wait_exit(5s);
    }
  }
  json run(const std::string& body, const std::string& label = "main") {
    json r = app_->eval(label, std::string("const shell = window.__PURRBOX_SHELL__;\n") + body);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  json build() {
    json r = app_->eval("main", kBuild);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  template <class Pred>
  json wait_tray(Pred pred, std::chrono::milliseconds timeout = 5s, const std::string& id = "test-tray") {
    auto end = std::chrono::steady_clock::now() + timeout;
    json t;
    while (std::chrono::steady_clock::now() < end) {
      json r = app_->call({{"op", "tray"}, {"id", id}});
      t = r.value("tray", json());
      if (!t.is_null() && pred(t)) return t;
      std::this_thread::sleep_for(50ms);
    }
    return t;
  }
  json wait_log(size_t count) {
    json log;
    for (int i = 0; i < 60; ++i) {
      log = run("return window.__log");
      if (log.size() >= count) break;
      std::this_thread::sleep_for(50ms);
    }
    return log;
  }
  // The last of what the page heard about the desktop showing the icon; null when nothing.
  json wait_hosted(const json& expected = true) {
    json heard;
    for (int i = 0; i < 100; ++i) {
      heard = run("return window.__hosted");
      if (!heard.empty() && heard.back() == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return heard.empty() ? json() : heard.back();
  }
  static json entry(const json& menu, const std::string& id) {
    for (const json& e : menu) {
      if (e.value("id", json()) == id) return e;
      if (e.contains("items"))
        if (json inner = entry(e["items"], id); !inner.is_null()) return inner;
    }
    return json();
  }

  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<Watcher> watcher_;
  std::unique_ptr<RunningApp> app_;
};

TEST_F(TrayE2E, PetMenuOnTheStatusNotifierItemAndChoicesReachThePage) {
  start(true);
  if (HasFatalFailure() || IsSkipped()) return;
  build();
  json tray = wait_tray([](const json& t) { return t.value("mode", "") == "indicator"; }, 15s);
  ASSERT_EQ(tray.value("mode", ""), "indicator") << tray.dump() << app_->stderr_text();
  EXPECT_EQ(tray["visible"], true);
  EXPECT_EQ(tray["tooltip"], "PurrBox v0.6.0");
  const json& menu = tray["menu"];
  ASSERT_EQ(menu.size(), 10u) << menu.dump();
  std::vector<std::string> texts;
  for (const json& e : menu) texts.push_back(e.value("text", "—"));
  EXPECT_EQ(texts, (std::vector<std::string>{"偏好设置…", "隐藏猫咪", "—", "鼠标穿透", "始终置顶", "窗口大小", "不透明度", "—",
                                             "意见反馈（测试版）…", "退出 PurrBox"}));
  EXPECT_EQ(menu[2]["kind"], "Separator");
  EXPECT_EQ(entry(menu, "always-on-top")["checked"], true);
  EXPECT_EQ(entry(menu, "pass-through")["checked"], false);
  for (const json& c : menu[5]["items"]) EXPECT_EQ(c["checked"], c["id"] == "scale-125") << c.dump();
  for (const json& c : menu[6]["items"]) EXPECT_EQ(c["checked"], c["id"] == "opacity-75") << c.dump();

  // The host's view over D-Bus: the same entries, marks included.
  json layout = watcher_->ask_json("layout test-tray");
  ASSERT_TRUE(layout.is_object()) << layout.dump();
  std::vector<std::string> labels;
  for (const json& c : layout["children"]) labels.push_back(c.value("label", ""));
  EXPECT_EQ(labels[1], "隐藏猫咪");
  EXPECT_EQ(layout["children"][4].value("toggle-state", -1), 1);
  json props = watcher_->ask_json("props test-tray");
  EXPECT_EQ(props["Status"], "Active");
  EXPECT_EQ(props["Title"], "PurrBox v0.6.0");
  // The page heard that the desktop shows the icon (once the host had it, if not at once).
  EXPECT_EQ(tray["hosted"], true);
  EXPECT_EQ(wait_hosted(), json(true));

  // Choosing through the control channel, and through a D-Bus click as a host sends it.
  ASSERT_EQ(app_->call({{"op", "tray_activate"}, {"id", "test-tray"}, {"item", "toggle-visible"}})["ok"], true);
  EXPECT_EQ(wait_log(1), json::array({"action:toggle-visible"}));
  EXPECT_EQ(watcher_->ask("click test-tray 鼠标穿透", "clicked").rfind("clicked", 0), 0u);
  EXPECT_EQ(wait_log(2)[1], "action:pass-through");
  EXPECT_EQ(wait_tray([](const json& t) { return entry(t["menu"], "pass-through")["checked"] == true; })["menu"][3]["checked"], true);

  // The page's set_checked and set_text show on the icon; so do visibility and the tooltip.
  run(R"JS(
    const [rid] = await shell.invoke('plugin:menu|get', { rid: window.__menu[0], kind: 'Menu', id: 'pass-through' });
    await shell.invoke('plugin:menu|set_checked', { rid, kind: 'Check', checked: false });
    const [vis] = await shell.invoke('plugin:menu|get', { rid: window.__menu[0], kind: 'Menu', id: 'toggle-visible' });
    await shell.invoke('plugin:menu|set_text', { rid: vis, kind: 'MenuItem', text: '显示猫咪' });
    await shell.invoke('plugin:tray|set_visible', { rid: window.__tray, visible: false });
    await shell.invoke('plugin:tray|set_tooltip', { rid: window.__tray, tooltip: 'PurrBox v0.6.1' });
  )JS");
  // Each edit redraws the menu when the loop is idle, possibly between two of them: wait for all.
  tray = wait_tray([](const json& t) {
    return entry(t["menu"], "pass-through")["checked"] == false && entry(t["menu"], "toggle-visible")["text"] == "显示猫咪" &&
           t["visible"] == false && t["tooltip"] == "PurrBox v0.6.1";
  });
  EXPECT_EQ(entry(tray["menu"], "pass-through")["checked"], false);
  EXPECT_EQ(entry(tray["menu"], "toggle-visible")["text"], "显示猫咪");
  EXPECT_EQ(tray["visible"], false);
  EXPECT_EQ(tray["tooltip"], "PurrBox v0.6.1");
  EXPECT_EQ(watcher_->ask_json("props test-tray")["Status"], "Passive");
  // Hidden, it still has its place on this desktop.
  EXPECT_EQ(tray["hosted"], true);

  // A disabled item cannot be chosen; the other page gets the same icon by id.
  run(R"JS(
    const [rid] = await shell.invoke('plugin:menu|get', { rid: window.__menu[0], kind: 'Menu', id: 'quit' });
    await shell.invoke('plugin:menu|set_enabled', { rid, kind: 'MenuItem', enabled: false });
  )JS");
  wait_tray([](const json& t) { return entry(t["menu"], "quit")["enabled"] == false; });
  EXPECT_EQ(app_->call({{"op", "tray_activate"}, {"id", "test-tray"}, {"item", "quit"}})["ok"], false);
  json other = run("return await shell.invoke('plugin:tray|new', { options: { id: 'test-tray' } })", "preference");
  EXPECT_EQ(other[1], "test-tray");
  EXPECT_TRUE(app_->alive());
}

// The pages' own tray, set up by the pet code itself: its menu follows the settings record.
TEST_F(TrayE2E, ThePagesOwnTrayFollowsTheSettings) {
  start(true);
  if (HasFatalFailure() || IsSkipped()) return;
  auto texts = [](const json& t) {
    std::vector<std::string> out;
    for (const json& e : t.value("menu", json::array())) out.push_back(e.value("text", "—"));
    return out;
  };
  json tray = wait_tray([](const json& t) { return t.value("mode", "") == "indicator" && t["menu"].size() == 10; }, 15s,
                        "purrbox-tray");
  ASSERT_EQ(tray.value("menu", json::array()).size(), 10u) << tray.dump() << app_->stderr_text();
  EXPECT_EQ(texts(tray)[1], "隐藏猫咪");
  EXPECT_EQ(tray["tooltip"], "PurrBox v0.6.0");
  EXPECT_EQ(tray["showMenuOnLeftClick"], true);
  // The icon: the page's image, written as a file the host finds by name in the theme folder.
  EXPECT_EQ(tray["icon"], (json{{"width", 32}, {"height", 32}}));
  std::string file = tray.value("iconFile", "");
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  json props = watcher_->ask_json("props purrbox-tray");
  EXPECT_EQ(props["IconName"], tray["iconName"]);
  EXPECT_EQ(props.value("IconThemePath", "") + "/" + tray.value("iconName", "") + ".png", file);
  // Hiding the cat from the tray: the page stores the change and rebuilds the menu from it.
  ASSERT_EQ(app_->call({{"op", "tray_activate"}, {"item", "toggle-visible"}})["ok"], true);
  tray = wait_tray([&](const json& t) { return texts(t).size() == 10 && texts(t)[1] == "显示猫咪"; }, 10s, "purrbox-tray");
  EXPECT_EQ(texts(tray)[1], "显示猫咪") << tray.dump();
}

TEST_F(TrayE2E, PopupAnswersAfterTheChosenItemsAction) {
  start(true);
  if (HasFatalFailure() || IsSkipped()) return;
  build();
  // The cat menu at the pointer; the page logs the action and then the popup's answer.
  auto popup = [&](const char* at = "null") {
    run(std::string(R"JS(
      const s = { visible: true, passThrough: false, alwaysOnTop: false, scale: 100, opacity: 100 };
      const menu = await window.__buildPetMenu(s, true);
      shell.invoke('plugin:menu|popup', { rid: menu[0], kind: 'Menu', window: null, at: )JS") + at + R"JS( })
        .then(() => window.__log.push('popup-done'), (e) => window.__log.push('popup-failed:' + e.message));
    )JS");
    json popups;
    for (int i = 0; i < 60; ++i) {
      popups = app_->call({{"op", "menu_popups"}}).value("popups", json::array());
      if (!popups.empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    return popups;
  };
  json shown = popup();
  ASSERT_EQ(shown.size(), 1u) << app_->stderr_text();
  EXPECT_EQ(shown[0].size(), 14u);
  EXPECT_EQ(entry(shown[0], "cute")["text"], "撒娇");
  ASSERT_EQ(app_->call({{"op", "menu_choose"}, {"item", "feed"}})["ok"], true);
  EXPECT_EQ(wait_log(2), json::array({"action:feed", "popup-done"}));
  EXPECT_TRUE(app_->call({{"op", "menu_popups"}})["popups"].empty());

  // Dismissed: the popup answers with no action.
  ASSERT_EQ(popup().size(), 1u);
  ASSERT_EQ(app_->call({{"op", "menu_choose"}, {"item", nullptr}})["ok"], true);
  EXPECT_EQ(wait_log(3), json::array({"action:feed", "popup-done", "popup-done"}));

  // A check item inside a submenu: its mark flips, its action comes first.
  ASSERT_EQ(popup().size(), 1u);
  ASSERT_EQ(app_->call({{"op", "menu_choose"}, {"item", "scale-150"}})["ok"], true);
  json log = wait_log(5);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3], "action:scale-150");
  EXPECT_EQ(log[4], "popup-done");
  // At a place inside the window instead of the pointer.
  ASSERT_EQ(popup("{ Logical: { x: 10, y: 20 } }").size(), 1u);
  ASSERT_EQ(app_->call({{"op", "menu_choose"}, {"item", "pet"}})["ok"], true);
  log = wait_log(7);
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[5], "action:pet");
  EXPECT_EQ(log[6], "popup-done");
  // The synthesized trigger event leaves GTK nothing to complain about.
  std::string err = app_->stderr_text();
  EXPECT_EQ(err.find("no trigger event"), std::string::npos) << err;
  EXPECT_EQ(err.find("gtk_menu_popup"), std::string::npos) << err;
}

// An XEmbed tray as the desktop announces one: a window holding the tray selection of the
// screen. This one never embeds anything; what counts is that it is there.
class XEmbedTraySelection {
 public:
  XEmbedTraySelection() : d_(XOpenDisplay(nullptr)) {
    if (!d_) return;
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d_));
    const Atom selection = XInternAtom(d_, name.c_str(), False);
    XSetSelectionOwner(d_, selection, win_, CurrentTime);
    XSync(d_, False);
    held_ = XGetSelectionOwner(d_, selection) == win_;
  }
  ~XEmbedTraySelection() {
    if (!d_) return;
    XDestroyWindow(d_, win_);
    XCloseDisplay(d_);
  }
  bool held() const { return held_; }

 private:
  Display* d_;
  ::Window win_ = 0;
  bool held_ = false;
};

// Where no StatusNotifier host runs, the status icon stands in. An XEmbed tray on the screen
// shows it; with none, nothing does, and the page hears which.
TEST_F(TrayE2E, WithoutAStatusNotifierHostTheStatusIconStandsIn) {
  for (const bool xembed : {false, true}) {
    SCOPED_TRACE(xembed ? "an XEmbed tray" : "no tray at all");
    std::optional<XEmbedTraySelection> selection;
    if (xembed) {
      selection.emplace();
      ASSERT_TRUE(selection->held()) << "another XEmbed tray runs on this display";
    }
    start(false);
    if (HasFatalFailure() || IsSkipped()) return;
    build();
    json tray = wait_tray([](const json& t) { return t.value("mode", "") == "status-icon"; }, 15s);
    ASSERT_EQ(tray.value("mode", ""), "status-icon") << tray.dump();
    EXPECT_EQ(tray["registered"], false);
    EXPECT_EQ(tray["hosted"], xembed);
    EXPECT_EQ(wait_hosted(xembed), json(xembed));
    EXPECT_EQ(run("return window.__hosted"), json::array({xembed}));
    if (xembed) break;
    EXPECT_EQ(tray["tooltip"], "PurrBox v0.6.0");
    EXPECT_EQ(tray["visible"], true);
    EXPECT_EQ(tray["menu"].size(), 10u);
    run("await shell.invoke('plugin:tray|set_visible', { rid: window.__tray, visible: false });");
    EXPECT_EQ(wait_tray([](const json& t) { return t["visible"] == false; })["visible"], false);
    ASSERT_EQ(app_->call({{"op", "tray_activate"}, {"id", "test-tray"}, {"item", "preferences"}})["ok"], true);
    EXPECT_EQ(wait_log(1), json::array({"action:preferences"}));
    app_->call({{"op", "exit"}, {"code", 0}});
    app_->wait_exit(5s);
  }
}

// A page pointing the icon folder at a user's own folder: their files and its mode stay as they
// were; only icon files this shell writes are ever deleted there.
TEST_F(TrayE2E, TheIconFolderKeepsAUsersFilesAndMode) {
  start(true);
  if (HasFatalFailure() || IsSkipped()) return;
  build();
  char tmpl[] = "/tmp/purrbox-pictures-XXXXXX";
  const std::filesystem::path pictures = ::mkdtemp(tmpl);
  ::chmod(pictures.c_str(), 0755);
  const char* mine[] = {"holiday-2019-1.png", "cat-999999-2.png", "purrbox-tray-icon-notes.txt"};
  for (const char* name : mine) std::ofstream(pictures / name) << "user's";
  // An icon file of a shell that was killed (no such process): ours, so it goes.
  std::ofstream(pictures / "purrbox-tray-icon-test-tray-999999-1.png") << "stale";
  auto icon_in = [&](const std::filesystem::path& dir) {
    run("const icon = await shell.invoke('plugin:image|new', { rgba: new Array(4 * 4 * 4).fill(200), width: 4, height: 4 });"
        "await shell.invoke('plugin:tray|set_temp_dir_path', { rid: window.__tray, path: " + json(dir.string()).dump() + " });"
        "await shell.invoke('plugin:tray|set_icon', { rid: window.__tray, icon });");
    return wait_tray([&](const json& t) { return t.value("iconFile", "").starts_with(dir.string() + "/"); })
        .value("iconFile", "");
  };
  std::string file = icon_in(pictures);
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  struct stat st{};
  ASSERT_EQ(::stat(pictures.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  for (const char* name : mine) EXPECT_TRUE(std::filesystem::exists(pictures / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(pictures / "purrbox-tray-icon-test-tray-999999-1.png"));
  // Leaving takes the icon files away, nothing else.
  app_->call({{"op", "exit"}, {"code", 0}});
  EXPECT_EQ(app_->wait_exit(10s), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  for (const char* name : mine) EXPECT_TRUE(std::filesystem::exists(pictures / name)) << name;
  std::filesystem::remove_all(pictures);
}

// A page naming a folder that is not there, or not one of the user's own: refused with the
// reason, for the tray's folder and for a new tray's, and nothing is made along the path (a
// folder in place of ~/.ssh/authorized_keys or an autostart entry would break them). The icon
// keeps its file in the folder it had.
TEST_F(TrayE2E, AnIconFolderAPageNamesMustBeTheUsersOwnAndThere) {
  start(true);
  if (HasFatalFailure() || IsSkipped()) return;
  build();
  char tmpl[] = "/tmp/purrbox-home-XXXXXX";
  const std::filesystem::path home = ::mkdtemp(tmpl);
  const std::filesystem::path icons = home / "icons", group = home / "shared-with-group", theirs = home / "theirs";
  for (const auto& d : {icons, group, theirs}) std::filesystem::create_directories(d);
  ::chmod(icons.c_str(), 0700);
  ::chmod(group.c_str(), 0770);
  std::ofstream(home / "notes.txt") << "the user's notes";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  }
  run("const icon = await shell.invoke('plugin:image|new', { rgba: new Array(4 * 4 * 4).fill(200), width: 4, height: 4 });"
      "await shell.invoke('plugin:tray|set_temp_dir_path', { rid: window.__tray, path: " + json(icons.string()).dump() + " });"
      "await shell.invoke('plugin:tray|set_icon', { rid: window.__tray, icon });");
  const std::string file =
      wait_tray([&](const json& t) { return t.value("iconFile", "").starts_with(icons.string() + "/"); }).value("iconFile", "");
  ASSERT_FALSE(file.empty()) << app_->stderr_text();

  const struct {
    std::filesystem::path dir;
    std::string why;
  } cases[] = {
      {home / ".ssh" / "authorized_keys", "does not exist"},
      {home / ".config" / "autostart" / "PurrBox.desktop", "does not exist"},
      {home / "notes.txt", "is not a folder"},
      {group, "may be written by other users"},
      {theirs, root ? "belongs to another user" : ""},
  };
  for (const auto& c : cases) {
    if (c.why.empty()) continue;
    SCOPED_TRACE(c.dir.string());
    const std::string want = "invalid args `path`: the icon folder " + c.dir.string() + " " + c.why;
    json told = run("const tell = (e) => String(e?.message ?? e);"
                    "const path = " + json(c.dir.string()).dump() + ";"
                    "const set = await shell.invoke('plugin:tray|set_temp_dir_path', { rid: window.__tray, path })"
                    "    .then(() => 'accepted', tell);"
                    "const made = await shell.invoke('plugin:tray|new', { options: { id: 'other-tray', tempDirPath: path } })"
                    "    .then(() => 'accepted', tell);"
                    "return [set, made];");
    EXPECT_EQ(told, json::array({want, want}));
  }
  EXPECT_FALSE(std::filesystem::exists(home / ".ssh"));
  EXPECT_FALSE(std::filesystem::exists(home / ".config"));
  EXPECT_EQ(read_text(home / "notes.txt"), "the user's notes");
  EXPECT_TRUE(std::filesystem::is_empty(group));
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
  EXPECT_TRUE(app_->call({{"op", "tray"}, {"id", "other-tray"}}).value("tray", json()).is_null());
  // The refused calls changed nothing: a new picture still goes to the folder the icon had.
  run("const icon = await shell.invoke('plugin:image|new', { rgba: new Array(4 * 4 * 4).fill(90), width: 4, height: 4 });"
      "await shell.invoke('plugin:tray|set_icon', { rid: window.__tray, icon });");
  const std::string next = wait_tray([&](const json& t) {
    const std::string f = t.value("iconFile", "");
    return f != file && f.starts_with(icons.string() + "/");
  }).value("iconFile", "");
  EXPECT_TRUE(next.starts_with(icons.string() + "/")) << next << "\n" << app_->stderr_text();
  app_->call({{"op", "exit"}, {"code", 0}});
  EXPECT_EQ(app_->wait_exit(10s), 0);
  std::filesystem::remove_all(home);
}

// Another local user plants links at the icon files' predictable names in a folder the page
// named: the shell writes past them and the files they lead to stay as they were. A folder others
// may write in (a shared one, mode 1777) is refused with an error the page sees.
TEST_F(TrayE2E, IconFilesNeverFollowAPlantedLink) {
  start(true);
  if (HasFatalFailure() || IsSkipped()) return;
  build();
  char tmpl[] = "/tmp/purrbox-planted-XXXXXX";
  const std::filesystem::path root = ::mkdtemp(tmpl);
  const std::filesystem::path icons = root / "icons", shared = root / "shared";
  std::filesystem::create_directories(icons);
  std::filesystem::create_directories(shared);
  ::chmod(icons.c_str(), 0700);
  ::chmod(shared.c_str(), 01777);
  const std::filesystem::path victim = root / "victim.txt";
  std::ofstream(victim) << "the user's own";
  const std::string stem = "purrbox-tray-icon-test-tray-" + std::to_string(app_->pid()) + "-";
  for (int n = 1; n <= 10; ++n) std::filesystem::create_symlink(victim, icons / (stem + std::to_string(n) + ".png"));

  json refused = run("try { await shell.invoke('plugin:tray|set_temp_dir_path', { rid: window.__tray, path: " +
                     json(shared.string()).dump() + " }); return 'accepted'; } catch (e) { return String(e); }");
  EXPECT_NE(refused.get<std::string>().find("may be written by other users"), std::string::npos) << refused.dump();

  run("const icon = await shell.invoke('plugin:image|new', { rgba: new Array(4 * 4 * 4).fill(200), width: 4, height: 4 });"
      "await shell.invoke('plugin:tray|set_temp_dir_path', { rid: window.__tray, path: " + json(icons.string()).dump() + " });"
      "await shell.invoke('plugin:tray|set_icon', { rid: window.__tray, icon });");
  const std::string file =
      wait_tray([&](const json& t) { return t.value("iconFile", "").starts_with(icons.string() + "/"); }).value("iconFile", "");
  ASSERT_FALSE(file.empty()) << app_->stderr_text();
  struct stat st{};
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
  EXPECT_EQ(read_text(victim), "the user's own");
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(std::filesystem::is_symlink(icons / (stem + std::to_string(n) + ".png")));
  std::vector<std::string> in_shared;
  for (const auto& e : std::filesystem::directory_iterator(shared)) in_shared.push_back(e.path().filename());
  EXPECT_TRUE(in_shared.empty()) << in_shared.front();
  app_->call({{"op", "exit"}, {"code", 0}});
  EXPECT_EQ(app_->wait_exit(10s), 0);
  EXPECT_EQ(read_text(victim), "the user's own");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace purrbox::e2e
