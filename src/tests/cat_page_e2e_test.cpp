// The desktop cat in the real shell: drawn in the transparent window, dragged with the pointer
// (the position lands in the store file), and "撒娇" in its menu opening the unlock dialog.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>

#include "src/tests/e2e_support.h"
#include "src/tests/fake_backend.h"
#include "src/tests/market_pictures.h"
#include "src/tests/picture_server.h"
#include "src/tests/web_process.h"

namespace purrbox::e2e {
namespace {

using testing::reset_web_process_peak;
using testing::web_process_anon_mib;
using testing::web_process_peak_mib;
using testing::web_process_rss_mib;

json read_json(const std::filesystem::path& path) {
  std::ifstream f(path);
  if (!f) return json();
  return json::parse(f, nullptr, false);
}

class CatPage : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
  }
  void start(const std::string& stored = "") {
    AppTest::start(stored);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_cat()) << "the cat picture did not load\n" << app_->stderr_text();
  }
  bool wait_cat() {
    return wait_page("main", R"JS(
      const img = document.querySelector('[data-testid="desktop-cat-page"] img');
      return !!img && img.complete && img.naturalWidth > 0;)JS");
  }
  // Logged in as the login form does it (the token lives in the page's storage), the cat page
  // loaded again, and its credits fetched.
  void log_in(const std::string& email, const std::string& password) {
    ASSERT_NO_FATAL_FAILURE(log_in_main(testing::kAppServerOrigin, email, password));
    ASSERT_TRUE(wait_cat());
    ASSERT_TRUE(wait_page("main", R"JS(
      return location.pathname === '/' && performance.getEntriesByType('resource')
        .some((e) => e.name.endsWith('/api/v1/credits/me') && e.responseEnd > 0);)JS"))
        << run("main", "return location.href");
  }
  // The menus on screen once a right click at (x, y) has popped one up (or 5 s have gone).
  json right_click_menus(int x, int y) {
    sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 3");
    json popups;
    for (int i = 0; i < 50; ++i) {
      popups = app_->call({{"op", "menu_popups"}});
      if (popups.value("popups", json::array()).size() > 0) break;
      std::this_thread::sleep_for(100ms);
    }
    return popups;
  }
  // The cat menu popped up by a right click at (x, y), answered with `item`.
  void choose_in_cat_menu(int x, int y, const std::string& item) {
    json popups = right_click_menus(x, y);
    ASSERT_EQ(popups.value("popups", json::array()).size(), 1u) << popups.dump();
    ASSERT_TRUE(app_->call({{"op", "menu_choose"}, {"item", item}}).value("ok", false));
  }
  // Waits until a page has read the settings and built the tray menu, so that what follows reaches
  // a ready page.
  void wait_settled() {
    auto end = std::chrono::steady_clock::now() + 20s;
    json t;
    while (std::chrono::steady_clock::now() < end) {
      t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
      if (t.value("ok", false) && t["tray"]["menu"].size() > 0) return;
      std::this_thread::sleep_for(100ms);
    }
    FAIL() << "no tray menu built; last seen: " << t.dump();
  }
  // The cat window once the page has put it in its first place, 16 px in from the work area's
  // bottom-right corner (but not above or left of the work area): before that it stands where the
  // window was made.
  json placed_cat() {
    wait_settled();
    XView xv;
    const auto wa = xv.workarea();
    auto placed = [&](const json& w) {
      return w.value("mapped", false) &&
             w.value("x", 0) == std::max<long>(wa[0], wa[0] + wa[2] - w.value("width", 0) - 16) &&
             w.value("y", 0) == std::max<long>(wa[1], wa[1] + wa[3] - w.value("height", 0) - 16);
    };
    json w = app_->wait_window("main", placed, 20s);
    EXPECT_TRUE(placed(w)) << w.dump();
    return w;
  }
};

unsigned long pixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return p;
}

TEST_F(CatPage, TheCatIsDrawnInTheTransparentWindow) {
  start();
  json w = placed_cat();
  int x = w.value("x", 0), y = w.value("y", 0), width = w.value("width", 0), height = w.value("height", 0);
  ASSERT_GT(width, 100);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // The desktop shows through the window's corners; the cat in its middle is something else
  // once a frame has been drawn and composited.
  unsigned long desktop = pixel(d, x - 5 > 0 ? x - 5 : x + width + 5, y + height / 2);
  auto end = std::chrono::steady_clock::now() + 20s;
  while (pixel(d, x + width / 2, y + height / 2) == desktop && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(100ms);
  // Kept for a look: the whole test display.
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/cat-window-xvfb.png 2>/dev/null");
  EXPECT_EQ(pixel(d, x + 2, y + 2), desktop);
  EXPECT_EQ(pixel(d, x + width - 3, y + height - 3), desktop);
  EXPECT_NE(pixel(d, x + width / 2, y + height / 2), desktop);
  XCloseDisplay(d);
}

TEST_F(CatPage, TheEmbeddedFontsLoadInBothWindowsOnceShownAndDrawTheGreeting) {
  start();
  json w = placed_cat();
  const int cx = w.value("x", 0) + w.value("width", 0) / 2, cy = w.value("y", 0) + w.value("height", 0) / 2;
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  // The greeting's Chinese text is drawn with the embedded font: its face loads for it.
  EXPECT_TRUE(wait_page("main", R"JS(
    const bubble = document.querySelector('[data-testid="desktop-cat-page"] .z-10');
    return !!bubble && /[\u4e00-\u9fff]/.test(bubble.textContent) &&
      [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'Noto Sans SC' && f.status === 'loaded');)JS"))
      << run("main", "return [...document.fonts].map((f) => f.family + ' ' + f.weight + ' ' + f.status).join(', ')");
  // Kept for a look: the greeting bubble over the cat, once its white box is on the screen.
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const int bx = cx, by = w.value("y", 0) + w.value("height", 0) * 8 / 100 + 12;
  auto whitish = [](unsigned long p) { return ((p >> 16) & 0xff) > 0xd0 && ((p >> 8) & 0xff) > 0xd0 && (p & 0xff) > 0xd0; };
  auto end = std::chrono::steady_clock::now() + 10s;
  while (!whitish(pixel(d, bx, by)) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(whitish(pixel(d, bx, by))) << std::hex << pixel(d, bx, by);
  XCloseDisplay(d);
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root -crop " + std::to_string(w.value("width", 0)) + "x" +
     std::to_string(w.value("height", 0)) + "+" + std::to_string(w.value("x", 0)) + "+" + std::to_string(w.value("y", 0)) +
     " /tmp/purrbox-e2e-shots/greeting-bubble.png 2>/dev/null");
  // The preference window, never shown yet, has set itself up (tray, title) but draws nothing
  // and fetched no face.
  EXPECT_TRUE(wait_page("preference", R"JS(
    return document.title === '偏好设置' && document.visibilityState === 'hidden';)JS"));
  EXPECT_EQ(run("preference", R"JS(
    return [!!document.querySelector('[data-testid="preference-page"], [data-testid="preference-loading"]'),
            document.getElementById('root').childElementCount];)JS"),
            json({false, 0}));
  EXPECT_EQ(run("preference", R"JS(
    return [document.fonts.size, performance.getEntriesByType('resource').filter((e) => /\.woff2$/.test(e.name)).length];)JS"),
            json({0, 0}));
  // Shown, it declares them.
  ASSERT_TRUE(app_->call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
  EXPECT_TRUE(wait_page("preference", "return !!document.querySelector('[data-testid=\"preference-sidebar\"]');"));
  EXPECT_TRUE(wait_page("preference", "return document.fonts.size === 9;"));
  const std::vector<std::string> nine = {
      "Noto Sans SC 400 loaded", "Noto Sans SC 400 loaded", "Noto Sans SC 500 loaded",
      "Noto Sans SC 500 loaded", "Noto Sans SC 700 loaded", "Noto Sans SC 700 loaded",
      "Nunito 500 loaded",       "Nunito 700 loaded",       "Nunito 900 loaded"};
  for (const char* label : {"main", "preference"}) {
    json faces = run(label, R"JS(
      // Each declared face fetched from the embedded files and decoded.
      await Promise.all([...document.fonts].map((face) => face.load().catch(() => {})));
      return [...document.fonts].map((f) => `${f.family.replace(/"/g, '')} ${f.weight} ${f.status}`).sort();)JS");
    EXPECT_EQ(faces, json(nine)) << label;
  }
}

TEST_F(CatPage, ADragMovesTheWindowAndStoresWhereItWasLeft) {
  start();
  json w = placed_cat();
  int x = w.value("x", 0), y = w.value("y", 0), width = w.value("width", 0), height = w.value("height", 0);
  const int cx = x + width / 2, cy = y + height / 2;
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 mousedown 1 sleep 0.1");
  for (int i = 1; i <= 10; ++i)
    sh("xdotool mousemove " + std::to_string(cx - 20 * i) + " " + std::to_string(cy - 15 * i) + " sleep 0.05");
  sh("xdotool sleep 0.2 mouseup 1");
  json moved = app_->wait_window("main", [&](const json& n) { return n.value("x", 0) == x - 200 && n.value("y", 0) == y - 150; });
  EXPECT_EQ(moved.value("x", 0), x - 200) << moved.dump();
  EXPECT_EQ(moved.value("y", 0), y - 150) << moved.dump();
  json stored;
  for (int i = 0; i < 50; ++i) {
    stored = read_json(store_file());
    if (stored.is_object() && stored["settings"]["position"].is_object()) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(stored.is_object()) << "no store file at " << store_file();
  EXPECT_EQ(stored["settings"]["position"], (json{{"x", x - 200}, {"y", y - 150}})) << stored.dump(2);
  // A drag does not greet.
  EXPECT_EQ(run("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]').dataset.catState"), "idle");
}

// Hidden from its own menu and shown from the tray, a cat never dragged (no stored place) comes
// back where it stood, not where the window manager puts a window mapped anew (the middle of the
// screen), and nothing is stored for it. A place stored while it is hidden still wins.
TEST_F(CatPage, HiddenAndShownAgainTheCatIsWhereItWas) {
  start();
  const json w = placed_cat();
  const unsigned long xid = w.value("xid", 0ul);
  const std::vector<int> before = xwininfo_geometry(xid);
  ASSERT_EQ(before.size(), 4u) << w.dump();
  auto mapped = [&](bool on) {
    json m = app_->wait_window("main", [&](const json& x) { return x.value("mapped", !on) == on; }, 10s);
    return m.value("mapped", !on) == on;
  };
  auto at = [](int x, int y) { return [x, y](const json& m) { return m.value("x", -1) == x && m.value("y", -1) == y; }; };
  choose_in_cat_menu(before[0] + before[2] / 2, before[1] + before[3] / 2, "toggle-visible");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(mapped(false)) << "隐藏猫咪 left the cat on the screen";
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "toggle-visible"}}).value("ok", false));
  ASSERT_TRUE(mapped(true)) << "显示猫咪 did not show the cat";
  app_->wait_window("main", at(before[0], before[1]), 10s);
  EXPECT_EQ(xwininfo_geometry(xid), before);
  // What the record says: shown, and no place of its own.
  auto settings = [&] {
    json j = read_json(store_file());
    return j.is_object() && j.contains("settings") && j["settings"].is_object() ? j["settings"] : json::object();
  };
  json stored = settings();
  for (int i = 0; i < 50 && !stored.value("visible", false); ++i) {
    std::this_thread::sleep_for(100ms);
    stored = settings();
  }
  EXPECT_TRUE(stored.value("visible", false)) << stored.dump(2);
  EXPECT_TRUE(stored.contains("position") && stored["position"].is_null()) << stored.dump(2);

  // Hidden again, the other window stores a place for it and says so: shown, it stands there.
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "toggle-visible"}}).value("ok", false));
  ASSERT_TRUE(mapped(false));
  auto storedAt = [&] {
    json j = settings();
    return j.value("position", json()) == json{{"x", 100}, {"y", 120}} && !j.value("visible", true);
  };
  run("preference", R"JS(
    const shell = window.__PURRBOX_SHELL__;
    const rid = await shell.invoke('plugin:store|load', { path: 'pet-settings.json' });
    const [current] = await shell.invoke('plugin:store|get', { rid, key: 'settings' });
    const next = { ...current, visible: false, position: { x: 100, y: 120 } };
    await shell.invoke('plugin:store|set', { rid, key: 'settings', value: next });
    await shell.invoke('plugin:store|save', { rid });
    await shell.invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: next });
    return true;)JS");
  for (int i = 0; i < 50 && !storedAt(); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(storedAt()) << settings().dump(2);
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "toggle-visible"}}).value("ok", false));
  ASSERT_TRUE(mapped(true));
  app_->wait_window("main", at(100, 120), 10s);
  const std::vector<int> after = xwininfo_geometry(xid);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 2), (std::vector<int>{100, 120}));
}

TEST_F(CatPage, CuteInTheCatMenuOpensTheUnlockDialog) {
  // An own cat without cute animation; then logged in (the token lives in the page's storage).
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  start(R"({"settings": {"desktopCatId": "20000000-0000-4000-8000-000000000002"}})");
  log_in("alice@purrbox.test", "alice-password");
  if (HasFatalFailure()) return;
  json w = placed_cat();
  const int cx = w.value("x", 0) + w.value("width", 0) / 2, cy = w.value("y", 0) + w.value("height", 0) / 2;
  // The right click pops the cat menu up at the pointer: the tray menu plus the three cat actions.
  json popups = right_click_menus(cx, cy);
  ASSERT_EQ(popups.value("popups", json::array()).size(), 1u) << popups.dump();
  std::vector<std::string> texts;
  for (const auto& e : popups["popups"][0])
    texts.push_back(e.value("kind", "") == "Separator" ? "---" : e.value("text", ""));
  EXPECT_EQ(texts, (std::vector<std::string>{"偏好设置…", "隐藏猫咪", "---", "鼠标穿透", "始终置顶", "窗口大小", "不透明度",
                                             "---", "摸摸", "喂食", "撒娇", "---", "意见反馈（测试版）…", "退出 PurrBox"}))
      << popups.dump();
  ASSERT_TRUE(app_->call({{"op", "menu_choose"}, {"item", "cute"}}).value("ok", false));
  EXPECT_TRUE(wait_page("main", R"JS(
    const dialog = document.querySelector('[role="dialog"]');
    return !!dialog && dialog.textContent.includes('解锁撒娇') && dialog.textContent.includes('撒娇风格');)JS", 8s))
      << run("main", "return document.body.innerText");
  // The page behind the dialog is inert, as this engine reads the attribute.
  EXPECT_EQ(run("main", "return document.getElementById('root').inert"), true);
  EXPECT_EQ(run("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]').dataset.catState"), "idle");
}

// The unlock dialog and the notice after it at 50 %, 100 % and 300 %: whole and unscrolled in a
// window grown round the cat (inside the work area, the desktop around them left as it is), and
// the window back at its own size and place afterwards, with nothing of it stored.
class CatRoom : public CatPage, public ::testing::WithParamInterface<std::tuple<int, std::string>> {
 protected:
  // A part of the page wholly inside the window, as drawn (empty when all are).
  std::string cut_parts(const std::string& selector) {
    return run("main", R"JS(
      const box = document.querySelector('[role="dialog"]');
      const within = (r, o) => r.left >= o.left - 0.5 && r.top >= o.top - 0.5 && r.right <= o.right + 0.5 && r.bottom <= o.bottom + 0.5;
      const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
      const cut = [];
      for (const el of document.querySelectorAll()JS" + json(selector).dump() + R"JS()) {
        const r = el.getBoundingClientRect();
        if (r.width === 0 || !within(r, view) || (box && box.contains(el) && !within(r, box.getBoundingClientRect())))
          cut.push(`${el.tagName} "${el.textContent.trim().slice(0, 20)}" ${[r.left, r.top, r.right, r.bottom].map(Math.round)}`);
      }
      return cut.join('; ');)JS").get<std::string>();
  }
  // Where a user clicks a button of the dialog: its middle on the screen.
  std::pair<int, int> button_on_screen(const json& win, const std::string& name) {
    json r = run("main", R"JS(
      const b = [...document.querySelectorAll('[role="dialog"] button')].find((e) => e.textContent.trim() === )JS" +
                             json(name).dump() + R"JS();
      const r = b.getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];)JS");
    return {win.value("x", 0) + r[0].get<int>(), win.value("y", 0) + r[1].get<int>()};
  }
};

TEST_P(CatRoom, TheUnlockDialogAndItsNoticeShowWholeAndTheWindowGoesBack) {
  const auto [scale, language] = GetParam();
  const bool en = language == "en";
  const std::string shot = std::to_string(scale) + "-" + language;
  // Carol's own cat, without cute animation; Carol has no credits.
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  start(R"({"settings": {"desktopCatId": "20000000-0000-4000-8000-000000000006", "language": ")" + language +
        R"(", "scale": )" + std::to_string(scale) + "}}");
  log_in("carol@purrbox.test", "carol-password");
  if (HasFatalFailure()) return;
  json home = placed_cat();
  XView xv;
  const auto wa = xv.workarea();
  const int x = home.value("x", 0), y = home.value("y", 0), side = home.value("width", 0);
  // The window is as large as asked, but never larger than the work area, and inside it.
  EXPECT_EQ(side, std::min<int>({std::max(160, 320 * scale / 100), static_cast<int>(wa[2]), static_cast<int>(wa[3])}));
  EXPECT_EQ(home.value("height", 0), side);
  auto inside_work_area = [&](const json& w) {
    return w.value("x", 0) >= wa[0] && w.value("y", 0) >= wa[1] && w.value("x", 0) + w.value("width", 0) <= wa[0] + wa[2] &&
           w.value("y", 0) + w.value("height", 0) <= wa[1] + wa[3];
  };
  EXPECT_TRUE(inside_work_area(home)) << home.dump();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const unsigned long desktop = screen_pixel(d, wa[0] + 2, wa[1] + 2);

  choose_in_cat_menu(x + side / 2, y + side / 2, "cute");
  if (HasFatalFailure()) return;
  // Whole once laid out in the grown window: the cost sentence, the five styles, both buttons, and
  // the body without a scroll bar.
  const std::string parts = "[role=\"dialog\"] p, [role=\"dialog\"] label, [role=\"dialog\"] button";
  EXPECT_TRUE(wait_page("main", R"JS(
    const box = document.querySelector('[role="dialog"]');
    if (!box || box.getAnimations({ subtree: true }).some((a) => a.playState === 'running')) return false;
    const body = document.getElementById(box.getAttribute('aria-describedby'));
    const within = (r, o) => r.left >= o.left - 0.5 && r.top >= o.top - 0.5 && r.right <= o.right + 0.5 && r.bottom <= o.bottom + 0.5;
    const all = [...box.querySelectorAll('p, label, button')];
    return all.length === 8 && body.scrollHeight <= body.clientHeight + 1 &&
      all.every((el) => within(el.getBoundingClientRect(), box.getBoundingClientRect()) &&
        within(el.getBoundingClientRect(), { left: 0, top: 0, right: innerWidth, bottom: innerHeight }));)JS"))
      << cut_parts(parts) << " / "
      << run("main", "const b = document.querySelector('[role=\"dialog\"]'); return b ? [innerWidth, innerHeight, b.offsetWidth, b.offsetHeight] : null").dump();
  EXPECT_EQ(cut_parts(parts), "");
  json grown = app_->window("main");
  EXPECT_TRUE(inside_work_area(grown)) << grown.dump();
  // The cat stays where it was, at its own size.
  json cat = run("main", R"JS(
    const r = document.querySelector('[data-testid="desktop-cat-page"] img').getBoundingClientRect();
    return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];)JS");
  EXPECT_EQ(cat, json({x - grown.value("x", 0), y - grown.value("y", 0), side, side})) << grown.dump();
  // Only the dialog covers the desktop: the window's corners show it as it was (but for the
  // grown window's ground, 1 in 255, which may round a channel one step).
  const int gx = grown.value("x", 0), gy = grown.value("y", 0), gw = grown.value("width", 0), gh = grown.value("height", 0);
  auto as_desktop = [&](int px, int py) {
    const unsigned long p = screen_pixel(d, px, py);
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((desktop >> shift) & 0xff)) > 1) return false;
    return true;
  };
  EXPECT_TRUE(as_desktop(gx + 3, gy + 3)) << std::hex << screen_pixel(d, gx + 3, gy + 3) << " " << grown.dump();
  EXPECT_TRUE(as_desktop(gx + gw - 4, gy + 3)) << std::hex << screen_pixel(d, gx + gw - 4, gy + 3);
  EXPECT_TRUE(as_desktop(gx + 3, gy + gh - 4)) << std::hex << screen_pixel(d, gx + 3, gy + gh - 4);
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/unlock-dialog-" + shot + ".png 2>/dev/null");
  // A settings broadcast arriving meanwhile (the preference window changed the opacity) leaves the
  // window grown under the dialog.
  run("preference", R"JS(
    const stored = await window.__PURRBOX_SHELL__.invoke('plugin:store|load', { path: 'pet-settings.json' });
    const [settings] = await window.__PURRBOX_SHELL__.invoke('plugin:store|get', { rid: stored, key: 'settings' });
    await window.__PURRBOX_SHELL__.invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: { ...settings, opacity: 90 } });
    return true;)JS");
  EXPECT_TRUE(wait_page("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]').style.opacity === '0.9'"));
  // Given time to shrink it, as it did: it keeps its size and place.
  json after = app_->wait_window(
      "main", [&](const json& w) { return w.value("width", 0) != gw || w.value("height", 0) != gh || w.value("x", 0) != gx; },
      1500ms);
  EXPECT_EQ(std::vector<int>({after.value("x", 0), after.value("y", 0), after.value("width", 0), after.value("height", 0)}),
            std::vector<int>({gx, gy, gw, gh}));

  // Cancel, where a user clicks it: the window goes back to its own size and place.
  auto [cx, cy] = button_on_screen(grown, en ? "Cancel" : "取消");
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 click 1");
  auto at_home = [&](const json& w) {
    return w.value("x", 0) == x && w.value("y", 0) == y && w.value("width", 0) == side && w.value("height", 0) == side;
  };
  EXPECT_TRUE(wait_page("main", "return !document.querySelector('[role=\"dialog\"]')")) << "the dialog stayed open";
  json back = app_->wait_window("main", at_home, 10s);
  EXPECT_TRUE(at_home(back)) << back.dump() << " / " << home.dump();

  // Confirm with too few credits: the notice shows whole in the grown window, then the window goes
  // back again once it has left.
  choose_in_cat_menu(x + side / 2, y + side / 2, "cute");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_page("main", R"JS(
    const box = document.querySelector('[role="dialog"]');
    return !!box && !box.getAnimations({ subtree: true }).some((a) => a.playState === 'running');)JS"));
  std::tie(cx, cy) = button_on_screen(app_->window("main"), en ? "Confirm" : "确认支付");
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 click 1");
  EXPECT_TRUE(wait_page("main", R"JS(
    const toast = document.querySelector('[data-purrbox-notify-root] output');
    if (!toast || !toast.textContent.includes()JS" + json(en ? "Not enough credits — recharge or buy once" : "积分不足，请先充值或单次购买").dump() + R"JS()) return false;
    const r = toast.getBoundingClientRect();
    return r.width >= 359 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;)JS", 10s))
      << cut_parts("[data-purrbox-notify-root] output");
  EXPECT_TRUE(inside_work_area(app_->window("main"))) << app_->window("main").dump();
  sh("import -window root /tmp/purrbox-e2e-shots/unlock-notice-" + shot + ".png 2>/dev/null");
  back = app_->wait_window("main", at_home, 20s);
  EXPECT_TRUE(at_home(back)) << back.dump() << " / " << home.dump();
  XCloseDisplay(d);

  // Neither the grown window's place nor its size was stored.
  json stored = read_json(store_file());
  EXPECT_EQ(stored["settings"].value("scale", 0), scale) << stored.dump(2);
  EXPECT_TRUE(stored["settings"].value("position", json()).is_null()) << stored.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CatRoom, ::testing::Combine(::testing::Values(50, 100, 300), ::testing::Values("zh-CN", "en")),
                         [](const auto& p) {
                           const std::string language = std::get<1>(p.param);
                           return "Scale" + std::to_string(std::get<0>(p.param)) + (language == "en" ? "En" : "Zh");
                         });

// Notices on the cat window stand beside what they belong to, never over it: an error during the
// unlock dialog above the dialog, "动图生成中" after the order above the cat, or below a cat at the
// top of the screen; measured in the page and looked at on screenshots.
class NoticeRoom : public CatRoom {
 protected:
  // The notices' and the other part's boxes (its upper half alone with `head`) overlap nowhere,
  // and all lie whole in the window.
  bool apart(const std::string& other, bool head = false) {
    return wait_page("main", R"JS(
      const other = document.querySelector()JS" + json(other).dump() + R"JS();
      const notices = [...document.querySelectorAll('[data-purrbox-notify-root] output')];
      if (!other || notices.length === 0) return false;
      if (document.getAnimations().some((a) => a.playState === 'running')) return false;
      const whole = other.getBoundingClientRect();
      const o = )JS" + (head ? "{ left: whole.left, top: whole.top, right: whole.right, bottom: whole.top + whole.height / 2 }"
                             : "whole") + R"JS(;
      const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
      return inside(o) && notices.every((n) => {
        const r = n.getBoundingClientRect();
        return inside(r) && (r.bottom <= o.top || r.top >= o.bottom || r.right <= o.left || r.left >= o.right);
      });)JS", 20s);
  }
  std::string boxes(const std::string& other) {
    return run("main", R"JS(
      const box = (e) => e ? [e.getBoundingClientRect()].map((r) => [r.left, r.top, r.right, r.bottom].map(Math.round))[0] : null;
      return JSON.stringify({ window: [innerWidth, innerHeight], other: box(document.querySelector()JS" + json(other).dump() +
                        R"JS()), notices: [...document.querySelectorAll('[data-purrbox-notify-root] output')].map(box) });)JS")
        .get<std::string>();
  }
  // The notices' top against the other part's: above it or below it.
  bool notices_above(const std::string& other) {
    return run("main", R"JS(
      const n = document.querySelector('[data-purrbox-notify-root] output').getBoundingClientRect();
      return n.bottom <= document.querySelector()JS" + json(other).dump() + R"JS().getBoundingClientRect().top;)JS")
        .get<bool>();
  }
};

TEST_P(NoticeRoom, AnErrorStandsAboveTheDialogAndTheStartedNoticeBesideTheCat) {
  const auto [scale, language] = GetParam();
  const bool en = language == "en";
  // At the top of the screen for 50 %: no room above the cat there.
  const bool atTop = scale == 50;
  const std::string shot = std::to_string(scale) + "-" + language;
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  start(R"({"settings": {"desktopCatId": "20000000-0000-4000-8000-000000000002", "language": ")" + language +
        R"(", "scale": )" + std::to_string(scale) + (atTop ? R"(, "position": {"x": 400, "y": 0})" : "") + "}}");
  log_in("alice@purrbox.test", "alice-password");
  if (HasFatalFailure()) return;
  json home = atTop ? app_->wait_window("main", [](const json& w) { return w.value("x", 0) == 400 && w.value("y", 0) == 0; }, 20s)
                    : placed_cat();
  const int x = home.value("x", 0), y = home.value("y", 0), side = home.value("width", 0);
  const std::string dialog = "[role=\"dialog\"]", cat = "[data-testid=\"desktop-cat-page\"] img";

  // The order fails once (the server's own error): the dialog stays open with the error notice.
  ASSERT_NE(testing::local_post_status_line(testing::kAppServerPort, "/__control/inject",
                                            json{{"operation", "animateCat"}, {"status", 500}}.dump())
                .find(" 200"),
            std::string::npos);
  choose_in_cat_menu(x + side / 2, y + side / 2, "cute");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_page("main", R"JS(
    const box = document.querySelector('[role="dialog"]');
    return !!box && !box.getAnimations({ subtree: true }).some((a) => a.playState === 'running');)JS"));
  auto [cx, cy] = button_on_screen(app_->window("main"), en ? "Confirm" : "确认支付");
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 click 1");
  EXPECT_TRUE(apart(dialog)) << boxes(dialog);
  EXPECT_TRUE(notices_above(dialog)) << boxes(dialog);
  EXPECT_EQ(cut_parts("[role=\"dialog\"] p, [role=\"dialog\"] label, [role=\"dialog\"] button"), "");
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/notice-over-dialog-" + shot + ".png 2>/dev/null");

  // Confirmed again, it is started: the dialog closes and "动图生成中" stands beside the cat, the
  // cat where it was.
  std::tie(cx, cy) = button_on_screen(app_->window("main"), en ? "Confirm" : "确认支付");
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 click 1");
  EXPECT_TRUE(wait_page("main", "return !document.querySelector('[role=\"dialog\"]') && [...document.querySelectorAll('[data-purrbox-notify-root] output')]"
                                ".some((n) => n.textContent.includes(" + json(en ? "Generating animation" : "动图生成中").dump() + "))", 10s))
      << boxes(dialog);
  // The error notice may still be there, above the new one: both keep clear of the cat. A cat as
  // tall as the work area leaves no room beside it: they keep clear of its head.
  XView xv;
  const bool fills = side + 100 > xv.workarea()[3];
  EXPECT_TRUE(apart(cat, fills)) << boxes(cat);
  if (!fills) {
    EXPECT_EQ(notices_above(cat), !atTop) << boxes(cat);
  }
  json grown = app_->window("main");
  json at = run("main", R"JS(
    const r = document.querySelector('[data-testid="desktop-cat-page"] img').getBoundingClientRect();
    return [Math.round(r.left), Math.round(r.top), Math.round(r.width)];)JS");
  EXPECT_EQ(at, json({x - grown.value("x", 0), y - grown.value("y", 0), side})) << grown.dump();
  sh("import -window root /tmp/purrbox-e2e-shots/notice-beside-cat-" + shot + ".png 2>/dev/null");
  // Once the notices have left, the window is the cat's own again.
  json back = app_->wait_window("main", [&](const json& w) {
    return w.value("x", 0) == x && w.value("y", 0) == y && w.value("width", 0) == side && w.value("height", 0) == side;
  }, 20s);
  EXPECT_EQ(std::vector<int>({back.value("x", 0), back.value("y", 0), back.value("width", 0), back.value("height", 0)}),
            std::vector<int>({x, y, side, side}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoticeRoom,
                         ::testing::Values(std::make_tuple(50, std::string("zh-CN")), std::make_tuple(100, std::string("en")),
                                           std::make_tuple(300, std::string("zh-CN"))),
                         [](const auto& p) {
                           const std::string language = std::get<1>(p.param);
                           return "Scale" + std::to_string(std::get<0>(p.param)) + (language == "en" ? "En" : "Zh");
                         });

// A picture of 20000 × 20000 pixels is a few kilobytes to fetch and 1.6 GB decoded, however
// small it is drawn. Named by the server, as the desktop cat's stored walk, the default walk the
// document draws first and two market cats' pictures, none is decoded: the cat shows the embedded
// walk and the cards the failed-picture box, and the web process keeps to its usual size (about
// 250 MiB at its peak here; each such picture decoded took it 1.6 GB higher).
TEST_F(CatPage, PicturesFarLargerThanTheirFramesShowTheFallbackAndCostNoGigabytes) {
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  const std::string builtIn[] = {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002"};
  for (const std::string& path : {std::string("/static/huge-walk.gif"), "/static/cats/" + builtIn[0] + "/walk.gif",
                                  "/static/cats/" + builtIn[0] + "/image.png", "/static/cats/" + builtIn[1] + "/image.png"})
    ASSERT_EQ(backend.plant_picture(path, 20000, 20000), "");
  AppTest::start(json{{"settings", {{"desktopCatGifUrl", testing::kAppServerOrigin + "/static/huge-walk.gif"}}}}.dump());
  if (HasFatalFailure()) return;
  // The page's picture is the embedded walk, drawn; the document's first one has given way to it.
  EXPECT_TRUE(wait_page("main", R"JS(
    const img = document.querySelector('[data-testid="desktop-cat-page"] img');
    return !!img && img.complete && img.naturalWidth > 0 && img.style.visibility === '' &&
      new URL(img.src).protocol === 'purrbox:' && !document.getElementById('first-cat-picture');)JS"))
      << run("main", "return document.body.innerHTML.slice(0, 600)");
  // The stored address is kept: another start tries it again.
  EXPECT_EQ(read_json(store_file())["settings"]["desktopCatGifUrl"], testing::kAppServerOrigin + "/static/huge-walk.gif");
  const double cat = web_process_peak_mib(app_->pid());

  wait_settled();
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "preferences"}}).value("ok", false));
  ASSERT_TRUE(wait_page("preference", R"JS(
    const market = [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === '市场');
    if (market && !window.__marketChosen) { market.click(); window.__marketChosen = true; }
    return document.querySelectorAll('[data-cat-id]').length >= 2;)JS"));
  const std::string failed = R"JS(
    const boxes = )JS" + json(builtIn).dump() + R"JS(.map((id) =>
      document.querySelector(`[data-cat-id="${id}"] [role="img"]`));
    return boxes.every((box) => box && box.textContent === '图片加载失败' && !box.closest('[data-cat-id]').querySelector('img'));)JS";
  EXPECT_TRUE(wait_page("preference", failed)) << run("preference", "return document.querySelector('main').innerText");
  // Frames drawn with the cards as they are, and a moment for a decode that would follow them.
  run("preference", "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                    " await new Promise((r) => setTimeout(r, 1000)); return true;");
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/oversized-pictures.png 2>/dev/null");
  const double market = web_process_peak_mib(app_->pid());
  ASSERT_GT(cat, 0) << "no web process found";
  EXPECT_LT(cat, 600) << "peak of the web process with the cat shown: " << cat << " MiB";
  EXPECT_LT(market, 600) << "peak of the web process with the market shown: " << market << " MiB (cat window: " << cat
                         << " MiB)";
}

// 64 market cats, each with a 4096 × 4096 picture of its own (64 MiB each decoded), scrolled
// through: every picture is shown, each card holding only a copy at the size it is drawn, and
// the web process both windows share grows by at most 400 MiB at its peak and 192 MiB ten
// seconds after (it grew by 840 to 880 MiB and kept 456 when each card showed its picture
// whole; now about 180 and 15).
TEST_F(CatPage, AMarketOfLargePicturesCostsWhatItsCardsDraw) {
  constexpr int kCats = 64;
  testing::PictureServer pictures(4096, 4096);
  ASSERT_EQ(pictures.error(), "");
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  ASSERT_EQ(testing::seed_market(kCats, pictures.origin()), "");
  AppTest::start();
  if (HasFatalFailure()) return;
  log_in_preference(testing::kAppServerOrigin + "/__control", "alice@purrbox.test");
  if (HasFatalFailure()) return;
  wait_settled();
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "preferences"}}).value("ok", false));
  ASSERT_TRUE(wait_page("preference", "return [...document.querySelectorAll('nav button')].some((b) => b.textContent.trim() === '市场')"));
  // The window shown and settled before the market: what the pictures add is read from here.
  run("preference", "await new Promise((r) => setTimeout(r, 2000)); return true;");
  reset_web_process_peak(app_->pid());
  const double base = web_process_rss_mib(app_->pid());
  ASSERT_GT(base, 0) << "no web process found";

  ASSERT_EQ(run("preference", testing::kOpenMarket), json(true));
  const testing::MarketScroll market = testing::scroll_market([&](const std::string& body) { return run("preference", body); });
  const double peak = web_process_peak_mib(app_->pid()) - base;
  std::printf("web process: %.0f MiB before the market, +%.0f MiB at its peak; %d picture requests\n", base, peak,
              pictures.requests());
  ASSERT_TRUE(market.end) << "the market did not reach its end: " << market.last.dump();
  EXPECT_TRUE(market.failed.empty()) << market.last.dump();
  // Ours and the test world's market and built-in cats, each picture shown when its card was in view.
  EXPECT_GE(market.cards, kCats) << market.last.dump();
  EXPECT_EQ(market.shown.size(), static_cast<size_t>(market.cards)) << "pictures shown: " << market.shown.size();
  EXPECT_GE(pictures.paths().size(), static_cast<size_t>(kCats));

  // The cards at the end show their own colours on screen.
  json w = app_->window("preference");
  json seen = run("preference", R"JS(
    const canvases = [...document.querySelectorAll('[data-cat-id] canvas[role="img"]')];
    while (canvases.some((c) => c.getAnimations().length > 0)) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const list = document.querySelector('[data-testid="cat-list"]').getBoundingClientRect();
    return [...document.querySelectorAll('[data-cat-id]')].flatMap((card) => {
      const c = card.querySelector('canvas[role="img"]');
      const b = c?.getBoundingClientRect();
      if (!c?.width || b.top < list.top || b.bottom > list.bottom) return [];
      return [{ id: card.dataset.catId, x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) }];
    });)JS");
  ASSERT_TRUE(seen.is_array() && !seen.empty()) << seen.dump();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  for (const json& card : seen) {
    const std::string path = "/static/cats/" + card["id"].get<std::string>() + "/image.png?v=1";
    if (!pictures.paths().contains(path)) continue;  // a built-in cat's picture
    const unsigned long want = testing::PictureServer::colour_of(path);
    const unsigned long got = screen_pixel(d, w.value("x", 0) + card["x"].get<int>(), w.value("y", 0) + card["y"].get<int>());
    auto near = [](unsigned long a, unsigned long b) {
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xff) - static_cast<int>((b >> s) & 0xff)) > 3) return false;
      return true;
    };
    EXPECT_TRUE(near(got, want)) << card.dump() << std::hex << " shows " << got << ", its picture is " << want;
  }
  XCloseDisplay(d);
  sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/market-large-pictures.png 2>/dev/null");

  std::this_thread::sleep_for(10s);  // the figure the limit names: ten seconds on
  const double later = web_process_rss_mib(app_->pid()) - base;
  std::printf("web process: +%.0f MiB 10 s after the scroll\n", later);
  EXPECT_LE(peak, 400) << "growth at the peak";
  EXPECT_LE(later, 192) << "growth 10 s after";
}

// Every state change shows the walk in a new picture element; the engine must not keep a decoded
// copy of the animation for each one (13 MiB apiece for the built-in walk).
TEST_F(CatPage, ReplacedPicturesLeaveTheWebProcessMemoryFlat) {
  start();
  wait_settled();
  // The page's side of state change i: a left click greets; pet and feed come from the cat menu.
  auto trigger = [](int i) -> std::string {
    if (i % 3 == 0)
      return R"JS(
        const area = document.querySelector('[data-testid="desktop-cat-page"] > div');
        for (const type of ['pointerdown', 'pointerup'])
          area.dispatchEvent(new PointerEvent(type, { bubbles: true, button: 0, pointerId: 1, isPrimary: true }));)JS";
    return R"JS(
      document.querySelector('[data-testid="desktop-cat-page"]').dispatchEvent(
        new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: 160, clientY: 160 }));)JS";
  };
  auto state = [](int i) { return i % 3 == 0 ? "greet" : i % 3 == 1 ? "pet" : "eat"; };
  // Resolves once the page shows `state` in a loaded picture element other than the one before,
  // then starts what `next` does (one round trip for both).
  auto shown_then = [](const std::string& state, const std::string& next) {
    return R"JS(
      const root = document.querySelector('[data-testid="desktop-cat-page"]');
      const end = Date.now() + 10000;
      for (;;) {
        const img = root.querySelector('img');
        if (root.dataset.catState === ')JS" +
           state + R"JS(' && img && img !== window.__lastPicture && img.complete && img.naturalWidth > 0) {
          window.__lastPicture = img;
          break;
        }
        if (Date.now() > end) return root.dataset.catState;
        await new Promise((r) => setTimeout(r, 5));
      })JS" +
           next + "\nreturn true;";
  };
  constexpr int kChanges = 200, kWarm = 20, kMid = 110;
  double warm = 0, mid = 0;
  run("main", trigger(0) + "\nreturn true;");
  for (int i = 0; i < kChanges; ++i) {
    if (i % 3 != 0) {
      auto end = std::chrono::steady_clock::now() + 10s;
      while (std::chrono::steady_clock::now() < end && app_->call({{"op", "menu_popups"}})["popups"].empty())
        std::this_thread::sleep_for(10ms);
      ASSERT_TRUE(app_->call({{"op", "menu_choose"}, {"item", i % 3 == 1 ? "pet" : "feed"}}).value("ok", false))
          << "state change " << i;
    }
    // Figures are read with nothing under way.
    const bool measure = i + 1 == kWarm || i + 1 == kMid;
    const bool more = i + 1 < kChanges && !measure;
    ASSERT_EQ(run("main", shown_then(state(i), more ? trigger(i + 1) : "")), json(true)) << "state change " << i;
    if (measure) {
      (i + 1 == kWarm ? warm : mid) = web_process_anon_mib(app_->pid());
      run("main", trigger(i + 1) + "\nreturn true;");
    }
  }
  ASSERT_GT(warm, 0) << "no web process found";
  // Released frames go back a moment later (longer on a loaded machine). The engine may still hold
  // one more decoded picture (13 MiB) than at an earlier reading; a copy kept for every change (the
  // fault this pins) adds 13 MiB each time.
  double after = 0;
  const auto flat = [&] { return mid < warm + 24 && after < warm + 24; };
  for (auto end = std::chrono::steady_clock::now() + 20s;;) {
    after = web_process_anon_mib(app_->pid());
    if (flat() || std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(flat()) << "after " << kWarm << " state changes " << warm << " MiB, after " << kMid << " " << mid
                      << " MiB, after " << kChanges << " " << after << " MiB";
}

// What the cat menu leaves behind (its items' callbacks, the bridge's replies and messages,
// React's old fibres) is garbage that outlives the engine's young-generation collections and
// holds native memory, about 25 MiB per hundred menus, that only a whole-heap collection gives
// back; with generational collection the web process kept it.
TEST_F(CatPage, DismissedMenusLeaveTheWebProcessMemoryFlat) {
  start();
  json w = placed_cat();
  const std::string click = "xdotool mousemove " + std::to_string(w.value("x", 0) + w.value("width", 0) / 2) + " " +
                            std::to_string(w.value("y", 0) + w.value("height", 0) / 2) + " click 3";
  auto popup = [&](int i) {
    sh(click);
    auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end && app_->call({{"op", "menu_popups"}})["popups"].empty())
      std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(app_->call({{"op", "menu_choose"}, {"item", nullptr}}).value("ok", false)) << "menu " << i;
    // At a person's pace, as the memory benchmark clicks: menus sent back to back leave less
    // behind, and the fault does not show.
    std::this_thread::sleep_for(150ms);
  };
  constexpr int kWarm = 20, kMenus = 100;
  double warm = 0;
  for (int i = 0; i < kMenus; ++i) {
    ASSERT_NO_FATAL_FAILURE(popup(i));
    if (i + 1 == kWarm) warm = web_process_anon_mib(app_->pid());
  }
  ASSERT_GT(warm, 0) << "no web process found";
  // Freed pages go back to the system a moment after a collection.
  double after = 0;
  for (auto end = std::chrono::steady_clock::now() + 20s;;) {
    after = web_process_anon_mib(app_->pid());
    if (after < warm + 8 || std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_LT(after, warm + 8) << "after " << kWarm << " menus " << warm << " MiB, after " << kMenus << " " << after
                             << " MiB";
}

}  // namespace
}  // namespace purrbox::e2e
