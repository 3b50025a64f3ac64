// The preference window in the real shell: the tray's "偏好设置…" shows it drawn, rows clicked
// with the real pointer change the real cat window, launch at login writes and removes the XDG
// entry, a drag on the sidebar moves the window while its buttons still switch sections, and the
// create-cat dialog's photo form fits the engine's own layout.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "src/tests/e2e_support.h"
#include "src/tests/fake_backend.h"

namespace purrbox::e2e {
namespace {

// Finds an element of the preference page: a nav button by its text, a row's control by its
// label, an option of the open list by its text, a cat card's button ("cat id|text"), a button
// of the open dialog, or any selector.
const char* kFind = R"JS(
  const find = (kind, text) => {
    if (kind === 'nav') return [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === text);
    if (kind === 'option') return [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === text);
    if (kind === 'css') return document.querySelector(text);
    if (kind === 'card' || kind === 'dialog') {
      const [scope, label] = kind === 'card' ? [`[data-cat-id="${text.split('|')[0]}"]`, text.split('|')[1]] : ['[role="dialog"]', text];
      return [...document.querySelectorAll(`${scope} button`)].find((b) => b.textContent.trim() === label);
    }
    const label = [...document.querySelectorAll('main section [id]')].find((e) => e.textContent === text);
    return label && document.querySelector(`[aria-labelledby="${CSS.escape(label.id)}"]`);
  };
)JS";

class PreferenceShell : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
  }
  void TearDown() override {
    AppTest::TearDown();
    backend_.reset();
  }
  std::filesystem::path autostart_entry() const { return config_ / "autostart" / "PurrBox.desktop"; }

  // With the fake back end on the compiled-in origin: the sections' requests are answered, so
  // no transport failure raises a toast of its own.
  void start(const std::string& stored = "") {
    backend_ = std::make_unique<testing::FakeBackend>();
    ASSERT_EQ(backend_->error(), "");
    AppTest::start(stored);
  }
  // The tray's "偏好设置…", once the tray is there; then the page with its sidebar drawn.
  json open_preferences() {
    auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
      json t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
      if (t.value("ok", false) && t["tray"]["menu"].size() > 0) break;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "preferences"}}).value("ok", false));
    json w = app_->wait_window("preference", [](const json& x) { return x.value("mapped", false); }, 10s);
    EXPECT_TRUE(w.value("mapped", false)) << w.dump();
    EXPECT_TRUE(wait_page("preference", "return !!document.querySelector('[data-testid=\"preference-sidebar\"] nav button')"))
        << run("preference", "return document.body.innerHTML.slice(0, 400)");
    // To the top-left corner, clear of the cat at the bottom-right, so that no click meets the cat.
    run("preference", "await window.__PURRBOX_SHELL__.invoke('plugin:window|set_position',"
                      " { label: 'preference', value: { Physical: { x: 0, y: 0 } } }); return true;");
    return app_->wait_window("preference", [](const json& x) { return x.value("x", 999) < 20 && x.value("y", 999) < 40; });
  }
  // Screen point of the middle of an element of the preference page.
  std::pair<int, int> point_of(const std::string& kind, const std::string& text) {
    json w = app_->window("preference");
    json r = run("preference", std::string(kFind) + "const e = find(" + json(kind).dump() + ", " + json(text).dump() +
                                   "); if (!e) return null; e.scrollIntoView({ block: 'center' });"
                                   " await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                                   " const b = e.getBoundingClientRect();"
                                   " return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)];");
    EXPECT_TRUE(r.is_array()) << kind << " " << text;
    if (!r.is_array()) return {-1, -1};
    return {w.value("x", 0) + r[0].get<int>(), w.value("y", 0) + r[1].get<int>()};
  }
  void click(const std::string& kind, const std::string& text) {
    auto [x, y] = point_of(kind, text);
    sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
  }
  void choose(const std::string& label, const std::string& option) {
    // A click that lands while the section is still being laid out opens nothing: once more.
    bool open = false;
    for (int i = 0; i < 3 && !open; ++i) {
      click("row", label);
      open = wait_page("preference", std::string(kFind) + "return !!find('option', " + json(option).dump() + ")", 4s);
    }
    if (!open) sh("import -window root /tmp/purrbox-e2e-shots/preference-choose-failed.png 2>/dev/null");
    ASSERT_TRUE(open) << label << " at " << point_of("row", label).first << "," << point_of("row", label).second;
    std::this_thread::sleep_for(200ms);  // the list is placed, then drawn a frame later
    click("option", option);
  }
  bool row_on(const std::string& label) {
    return run("preference", std::string(kFind) + "return find('row', " + json(label).dump() +
                                 ")?.getAttribute('aria-checked') === 'true'") == json(true);
  }
  bool wait_row(const std::string& label, bool on, std::chrono::milliseconds timeout = 20s) {
    return wait_page("preference",
                     std::string(kFind) + "return find('row', " + json(label).dump() +
                         ")?.getAttribute('aria-checked') === " + (on ? "'true'" : "'false'"),
                     timeout);
  }
  // A switch clicked until it shows `on`: on a loaded machine a click that lands just after a
  // list closed may meet nothing.
  bool toggle(const std::string& label, bool on) {
    for (int i = 0; i < 3; ++i) {
      if (row_on(label) == on) return true;
      click("row", label);
      if (wait_row(label, on, 6s)) return true;
    }
    return false;
  }
  template <class Pred>
  json wait_main(Pred pred, std::chrono::milliseconds timeout = 10s) {
    return app_->wait_window("main", pred, timeout);
  }
  std::string cat_opacity() {
    json v = run("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]')?.style.opacity ?? null");
    return v.is_string() ? v.get<std::string>() : "";
  }

  std::unique_ptr<testing::FakeBackend> backend_;
};

TEST_F(PreferenceShell, TheTrayOpensTheWindowWithThePageDrawn) {
  start();
  json w = open_preferences();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const int x = w.value("x", 0), y = w.value("y", 0);
  // The sidebar's background beside the buttons, and the main area's, as the X server shows them.
  auto drawn = [&] { return screen_pixel(d, x + 5, y + 300) == 0xf0e8d8UL && screen_pixel(d, x + 600, y + 600) == 0xf8f8f0UL; };
  for (int i = 0; i < 150 && !drawn(); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(drawn()) << std::hex << screen_pixel(d, x + 5, y + 300) << " " << screen_pixel(d, x + 600, y + 600) << " " << w.dump();
  XCloseDisplay(d);
  // Kept for a look: the whole test display.
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/preference-xvfb.png 2>/dev/null");
  EXPECT_EQ(run("preference", "return document.title"), "偏好设置");
}

TEST_F(PreferenceShell, RowsClickedChangeTheRealCatWindow) {
  start();
  open_preferences();
  click("nav", "猫咪设置");
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('row', '窗口尺寸')"));

  ASSERT_TRUE(wait_main([](const json& x) { return x.value("keepAbove", false); }).value("keepAbove", false));
  ASSERT_TRUE(toggle("窗口置顶", false));
  json m = wait_main([](const json& x) { return !x.value("keepAbove", true); });
  EXPECT_FALSE(m.value("keepAbove", true)) << m.dump();

  choose("不透明度", "60%");
  EXPECT_TRUE(wait_page("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]')?.style.opacity === '0.6'"))
      << cat_opacity();

  // Click-through: a click on the cat goes to the window below it.
  m = app_->window("main");
  const int cx = m.value("x", 0) + m.value("width", 0) / 2, cy = m.value("y", 0) + m.value("height", 0) / 2;
  ClickTarget below(m.value("x", 0), m.value("y", 0), m.value("width", 0), m.value("height", 0));
  EXPECT_FALSE(below.hit_at(cx, cy));
  ASSERT_TRUE(toggle("窗口穿透", true));
  bool through = false;
  for (int i = 0; i < 100 && !through; ++i) {
    through = below.hit_at(cx, cy);
    if (!through) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(through) << "the cat still takes clicks; at the point: " << below.window_at(cx, cy) << "; the cat: " << m.dump() << "\n" << app_->stderr_text();
  ASSERT_TRUE(toggle("窗口穿透", false));
  bool back = false;
  for (int i = 0; i < 100 && !back; ++i) {
    back = !below.hit_at(cx, cy);
    if (!back) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(back) << "the cat takes clicks again";

  // Hide on hover after 1 s, under the real pointer.
  ASSERT_TRUE(toggle("鼠标移入隐藏", true));
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('row', '隐藏延迟（秒）')"));
  choose("隐藏延迟（秒）", "1s");
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return find('row', '隐藏延迟（秒）')?.textContent === '1s'"));
  std::this_thread::sleep_for(300ms);
  const auto moved_at = std::chrono::steady_clock::now();
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy));
  EXPECT_TRUE(wait_page("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]')?.style.opacity === '0'", 10s))
      << cat_opacity();
  EXPECT_GE(std::chrono::steady_clock::now() - moved_at, 900ms) << "hidden before its delay";
  sh("xdotool mousemove 5 5");

  // The taskbar button, in the general section.
  click("nav", "通用设置");
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('row', '显示任务栏图标')"));
  ASSERT_TRUE(wait_main([](const json& x) { return x.value("skipTaskbar", false); }).value("skipTaskbar", false));
  ASSERT_TRUE(toggle("显示任务栏图标", true));
  m = wait_main([](const json& x) { return !x.value("skipTaskbar", true); });
  EXPECT_FALSE(m.value("skipTaskbar", true)) << m.dump();

  // Last, as the bigger cat reaches under the preference window.
  click("nav", "猫咪设置");
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('row', '窗口尺寸')"));
  choose("窗口尺寸", "200%");
  m = wait_main([](const json& x) { return x.value("width", 0) == 640 && x.value("height", 0) == 640; });
  EXPECT_EQ(m.value("width", 0), 640) << m.dump();

  json stored = json::parse(read_text(store_file()), nullptr, false);
  ASSERT_TRUE(stored.is_object()) << read_text(store_file());
  EXPECT_EQ(stored["settings"].value("scale", 0), 200);
  EXPECT_EQ(stored["settings"].value("opacity", 0), 60);
  EXPECT_EQ(stored["settings"].value("hideOnHoverDelay", 0.0), 1.0);
  EXPECT_EQ(stored["settings"].value("taskbarVisible", false), true);
}

TEST_F(PreferenceShell, LaunchAtLoginWritesAndRemovesTheEntry) {
  start();
  open_preferences();
  click("nav", "通用设置");
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('row', '开机自启动')"));
  EXPECT_FALSE(row_on("开机自启动"));

  ASSERT_TRUE(toggle("开机自启动", true));
  const std::string entry = read_text(autostart_entry());
  const std::string exe = std::filesystem::canonical(PURRBOX_EXE).string();
  EXPECT_NE(entry.find("\nExec=\"" + exe + "\"\n"), std::string::npos) << entry;

  ASSERT_TRUE(toggle("开机自启动", false));
  EXPECT_FALSE(std::filesystem::exists(autostart_entry()));

  // A folder where the entry belongs: the entry cannot be written nor read.
  std::filesystem::create_directories(autostart_entry());
  std::ofstream(autostart_entry() / "keep") << "x";
  click("row", "开机自启动");
  EXPECT_TRUE(wait_page("preference", R"JS(
    return [...document.querySelectorAll('[data-purrbox-notify-root] output')].some((o) => o.textContent.includes('出错了，请稍后重试'));)JS"))
      << run("preference", "return document.body.innerText");
  EXPECT_FALSE(row_on("开机自启动"));
  EXPECT_TRUE(std::filesystem::is_directory(autostart_entry()));
}

TEST_F(PreferenceShell, ADragOnTheSidebarMovesTheWindowAndItsButtonsStillSwitch) {
  start();
  json w = open_preferences();
  const int x = w.value("x", 0), y = w.value("y", 0);
  const int px = x + 5, py = y + 300;
  sh("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.2 mousedown 1 sleep 0.5");
  for (int i = 1; i <= 10; ++i)
    sh("xdotool mousemove " + std::to_string(px + 10 * i) + " " + std::to_string(py + 8 * i) + " sleep 0.15");
  sh("xdotool sleep 0.5 mouseup 1");
  // Moved with the pointer (by up to 100, 80: on a loaded machine the window manager takes the
  // drag up a few steps late).
  json moved = app_->wait_window("preference", [&](const json& n) { return n.value("x", 0) >= x + 20 && n.value("y", 0) >= y + 16; });
  EXPECT_GE(moved.value("x", 0), x + 20) << moved.dump();
  EXPECT_GE(moved.value("y", 0), y + 16) << moved.dump();

  click("nav", "关于");
  EXPECT_TRUE(wait_page("preference", R"JS(
    return [...document.querySelectorAll('nav button')].find((b) => b.getAttribute('aria-current') === 'page')?.textContent.trim() === '关于';)JS"));
}

// Closed with the title bar's close (the window manager's) and opened again from the tray, the
// window stands where the user moved it, not centred anew.
TEST_F(PreferenceShell, ClosedAndOpenedAgainItIsWhereItWasMoved) {
  start();
  // Opened where the window manager centres it, then dragged by the user.
  XView x;
  for (int i = 0; i < 150 && app_->call({{"op", "tray"}, {"id", "purrbox-tray"}})["tray"]["menu"].empty(); ++i)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "preferences"}}).value("ok", false));
  json w = app_->wait_window("preference", [](const json& n) { return n.value("mapped", false); }, 10s);
  ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[data-testid=\"preference-sidebar\"] nav button')"));
  const unsigned long xid = w.value("xid", 0ul);
  const int px = w.value("x", 0) + 5, py = w.value("y", 0) + 300;
  sh("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.2 mousedown 1 sleep 0.5");
  for (int i = 1; i <= 10; ++i)
    sh("xdotool mousemove " + std::to_string(px + 20 * i) + " " + std::to_string(py + 8 * i) + " sleep 0.15");
  sh("xdotool sleep 0.5 mouseup 1");
  const int x0 = w.value("x", 0), y0 = w.value("y", 0);
  json moved = app_->wait_window("preference", [&](const json& n) { return n.value("x", 0) >= x0 + 40 && n.value("y", 0) >= y0 + 16; });
  ASSERT_GE(moved.value("x", 0), x0 + 40) << moved.dump() << " from " << w.dump();
  // Where the drag left it, once the window manager has settled.
  std::vector<int> before = xwininfo_geometry(xid), last;
  for (int i = 0; i < 50 && before != last; ++i) {
    std::this_thread::sleep_for(100ms);
    last = std::exchange(before, xwininfo_geometry(xid));
  }
  ASSERT_EQ(before.size(), 4u);

  x.wm_close(xid);
  ASSERT_FALSE(app_->wait_window("preference", [](const json& n) { return !n.value("mapped", true); }, 10s)
                   .value("mapped", true));
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "preferences"}}).value("ok", false));
  json shown = app_->wait_window("preference", [&](const json& n) {
    return n.value("mapped", false) && n.value("x", -1) == before[0] && n.value("y", -1) == before[1];
  }, 10s);
  EXPECT_TRUE(shown.value("mapped", false)) << shown.dump();
  EXPECT_EQ(xwininfo_geometry(xid), before) << shown.dump();
}

// The fake back end's test world: Alice's cats, their looks, and a point of the cat window where
// every frame of their walks shows the body's colour (snow, the built-in default, is near white).
const char* kCocoa = "20000000-0000-4000-8000-000000000003";   // walk and cute, tabby
const char* kPudding = "20000000-0000-4000-8000-000000000002";  // still only, calico
constexpr int kFurX = 135, kFurY = 110;
constexpr unsigned long kTabbyFur = 0xb07d55, kCalicoPatch = 0xe8913a;

bool near_colour(unsigned long a, unsigned long b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 8) return false;
  return true;
}

// A cat put on the desktop from the backpack changes the real cat window: its picture element
// shows the cat's walk, loaded, the X server shows its fur, and the store file names it. A walk
// ordered for the desktop arrives there after the preference window was closed.
TEST_F(PreferenceShell, BackpackPutsCatsOnTheRealDesktop) {
  start();
  const std::string control = testing::kAppServerOrigin + "/__control";
  // Logged in as Alice with the fake's token.
  log_in_preference(control, "alice@purrbox.test");
  if (HasFatalFailure()) return;
  open_preferences();
  click("nav", "背包列表");
  const std::string cocoa_button = std::string(kCocoa) + "|桌面显示";
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('card', " + json(cocoa_button).dump() + ")", 30s))
      << run("preference", "return document.body.innerText.slice(0, 600)");

  // Shows the walk of `cat`, loaded, in window "main".
  auto walk_shown = [&](const std::string& cat) {
    return wait_page("main", "const img = document.querySelector('[data-testid=\"desktop-cat-page\"] img');"
                             " return !!img && img.src.includes(" + json("/cats/" + cat + "/walk.gif").dump() +
                             ") && img.complete && img.naturalWidth > 0;", 60s);
  };
  auto main_src = [&] {
    return run("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"] img')?.src ?? null");
  };
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // The colour at the fur point of the cat window, once it is `colour` (or the last one seen).
  auto fur = [&](unsigned long colour) {
    json m = app_->window("main");
    unsigned long p = ~0UL;
    for (int i = 0; i < 100; ++i) {
      p = screen_pixel(d, m.value("x", 0) + kFurX, m.value("y", 0) + kFurY);
      if (near_colour(p, colour)) break;
      std::this_thread::sleep_for(100ms);
    }
    return p;
  };
  auto stored_cat = [&](const std::string& cat) {
    json stored;
    for (int i = 0; i < 100; ++i) {
      stored = json::parse(read_text(store_file()), nullptr, false);
      if (stored.is_object() && stored["settings"].value("desktopCatId", "") == cat) break;
      std::this_thread::sleep_for(100ms);
    }
    return stored.is_object() ? stored["settings"].value("desktopCatId", "") : read_text(store_file());
  };

  // A cat with a walk: straight onto the desktop.
  click("card", cocoa_button);
  EXPECT_TRUE(walk_shown(kCocoa)) << main_src();
  EXPECT_TRUE(near_colour(fur(kTabbyFur), kTabbyFur)) << std::hex << fur(kTabbyFur);
  EXPECT_EQ(stored_cat(kCocoa), kCocoa);
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/backpack-desktop-cat.png 2>/dev/null");

  // An own cat with a still only: its walk is ordered for the desktop, then the window closed.
  click("card", std::string(kPudding) + "|桌面显示");
  ASSERT_TRUE(wait_page("preference", std::string(kFind) + "return !!find('dialog', '确认支付')"))
      << run("preference", "return document.body.innerText.slice(0, 600)");
  click("dialog", "确认支付");
  ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[data-cat-id=\"" + std::string(kPudding) +
                                          "\"] [data-testid=\"cat-task\"]')", 20s))
      << run("preference", "return document.body.innerText.slice(0, 600)");
  ASSERT_TRUE(app_->call({{"op", "close"}, {"label", "preference"}}).value("ok", false));
  json closed = app_->wait_window("preference", [](const json& x) { return !x.value("mapped", true); }, 10s);
  ASSERT_FALSE(closed.value("mapped", true)) << closed.dump();
  EXPECT_NE(main_src().dump().find(kCocoa), std::string::npos) << "nothing changes before the walk is there";

  json advanced = run("main", "const answer = await fetch(" + json(control + "/tasks/advance").dump() + R"JS(, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cat_id: ')JS" + std::string(kPudding) + R"JS(', toEnd: true }) });
    return answer.status;)JS");
  ASSERT_EQ(advanced, json(200)) << advanced.dump();
  EXPECT_TRUE(walk_shown(kPudding)) << main_src();
  EXPECT_TRUE(near_colour(fur(kCalicoPatch), kCalicoPatch)) << std::hex << fur(kCalicoPatch);
  EXPECT_EQ(stored_cat(kPudding), kPudding);
  EXPECT_FALSE(app_->window("preference").value("mapped", true)) << "the window stays closed";
  XCloseDisplay(d);
}

// What of the create-cat dialog's body runs past its right edge: the body's and its column's
// sideways overflow, and every text or control that ends beyond the body's box or is cut inside
// its own (the file name's shortening aside).
const char* kPhotoFormOverflow = R"JS(
  const body = document.querySelector('[role="dialog"] [id$="-body"]');
  const column = body.firstElementChild;
  const edge = body.getBoundingClientRect().right + 0.5;
  const cut = [...column.querySelectorAll('p, span, label, input:not([type="file"]), button, img')]
    .filter((el) => el.getBoundingClientRect().right > edge ||
      (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).textOverflow !== 'ellipsis'))
    .map((el) => `${el.tagName} "${(el.textContent || el.placeholder || '').slice(0, 20)}" ${Math.round(el.getBoundingClientRect().right)}`);
  return { body: [body.scrollWidth, body.clientWidth], column: [column.scrollWidth, column.clientWidth], cut };
)JS";

// The engine's own file input is wider than the dialog's body; the photo form holds to the body
// in both languages, and a long file name is shortened with its extension kept.
TEST_F(PreferenceShell, ThePhotoFormFitsItsDialogInBothLanguages) {
  struct Case {
    std::string language, backpack, create, upload, shop;
  };
  const std::vector<Case> cases = {
      {"zh-CN", "背包列表", "创建小猫", "上传照片", "充值 / 购买"},
      {"en", "Backpack", "Create cat", "Upload photo", "Recharge / buy"},
  };
  const std::string control = testing::kAppServerOrigin + "/__control";
  const std::string long_name = "a-very-long-name-of-my-cat-photo-a-very-long-name-of-my-cat-photo-2026.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    start(json({{"settings", {{"language", c.language}}}}).dump());
    log_in_preference(control, "alice@purrbox.test");
    if (HasFatalFailure()) return;
    open_preferences();
    click("nav", c.backpack);
    const std::string create_button = "[...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === " +
                                      json(c.create).dump() + ")";
    ASSERT_TRUE(wait_page("preference", "return !!" + create_button, 30s))
        << run("preference", "return document.body.innerText.slice(0, 600)");
    run("preference", create_button + ".click(); return true;");
    ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[role=\"dialog\"] [role=\"radiogroup\"]')"));
    run("preference", "[...document.querySelectorAll('[role=\"dialog\"] label')].find((l) => l.textContent.trim() === " +
                          json(c.upload).dump() + ").click(); return true;");
    ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[role=\"dialog\"] input[type=\"file\"]')"));
    EXPECT_TRUE(wait_page("preference", "return [...document.querySelectorAll('[role=\"dialog\"] button')].some((b) => b.textContent === " +
                                            json(c.shop).dump() + ")"));

    // Clicked and measured once the dialog's opening zoom is over.
    EXPECT_TRUE(wait_page("preference", "return document.querySelector('[role=\"dialog\"]').getAnimations().every((a) => a.playState === 'finished')"));
    // The hidden input is reached from the name field by the keyboard, and its button shows the mark.
    run("preference", "document.querySelector('[role=\"dialog\"] input:not([type=\"file\"])').focus(); return true;");
    const std::string picker_focused =
        "const input = document.querySelector('[role=\"dialog\"] input[type=\"file\"]'); return document.activeElement === input"
        " && getComputedStyle(input.labels[0]).outlineStyle === 'solid';";
    bool reached = false;
    for (int i = 0; i < 3 && !reached; ++i) {
      sh("xdotool key Tab");
      reached = wait_page("preference", picker_focused, 3s);
    }
    EXPECT_TRUE(reached) << run("preference", "return document.activeElement?.outerHTML.slice(0, 200) ?? 'nothing focused'");

    // A photo with a long name, chosen as the picker would hand it over.
    json chosen = run("preference", R"JS(
      const png = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='), (ch) => ch.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([png], )JS" + json(long_name).dump() + R"JS(, { type: 'image/png' }));
      const input = document.querySelector('[role="dialog"] input[type="file"]');
      input.files = files.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      return input.files.length;)JS");
    EXPECT_EQ(chosen, json(1));
    ASSERT_TRUE(wait_page("preference", "return !!document.querySelector('[role=\"dialog\"] img[alt=\"\"]')?.complete"));
    json shown = run("preference", "const el = document.querySelector('[role=\"dialog\"] [title=" + json(long_name).dump() +
                                       "]'); return el && [el.firstElementChild.scrollWidth > el.firstElementChild.clientWidth,"
                                       " el.lastElementChild.textContent];");
    EXPECT_EQ(shown, json::array({true, ".png"}));

    json overflow = run("preference", kPhotoFormOverflow);
    ASSERT_TRUE(overflow.is_object()) << overflow.dump();
    EXPECT_LE(overflow["body"][0].get<int>(), overflow["body"][1].get<int>()) << overflow.dump();
    EXPECT_EQ(overflow["body"][1], json(344)) << overflow.dump();
    EXPECT_LE(overflow["column"][0].get<int>(), overflow["column"][1].get<int>()) << overflow.dump();
    EXPECT_EQ(overflow["cut"], json::array()) << overflow.dump();
    sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/create-cat-upload-webkit-" + c.language +
       ".png 2>/dev/null");
    app_.reset();
    backend_.reset();
  }
}

}  // namespace
}  // namespace purrbox::e2e
