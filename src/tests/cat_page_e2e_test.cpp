// The desktop cat in the real shell: drawn in the transparent window, dragged with the pointer
// (the position lands in the store file), and "撒娇" in its menu opening the unlock dialog.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <sstream>

#include "src/tests/e2e_support.h"
#include "src/tests/fake_backend.h"

namespace purrbox::e2e {
namespace {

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
  // bottom-right corner: before that it stands where the window was made.
  json placed_cat() {
    wait_settled();
    XView xv;
    const auto wa = xv.workarea();
    auto placed = [&](const json& w) {
      return w.value("mapped", false) && w.value("x", 0) == wa[0] + wa[2] - w.value("width", 0) - 16 &&
             w.value("y", 0) == wa[1] + wa[3] - w.value("height", 0) - 16;
    };
    json w = app_->wait_window("main", placed, 20s);
    EXPECT_TRUE(placed(w)) << w.dump();
    return w;
  }
};

// Anonymous memory of the program's web processes (MiB): where decoded pictures live, and not
// shifted by libraries that other processes share.
double web_process_anon_mib(pid_t app) {
  double kib = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(WebKitWebProces") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid != app) continue;
    std::ifstream rollup(e.path() / "smaps_rollup");
    while (std::getline(rollup, line))
      if (line.starts_with("Pss_Anon:")) kib += std::stod(line.substr(9));
  }
  return kib / 1024;
}

// Peak resident memory of the program's web processes (MiB, the largest VmHWM): a picture that
// is decoded whole, however briefly, shows there.
double web_process_peak_mib(pid_t app) {
  double peak = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(WebKitWebProces") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid != app) continue;
    std::ifstream status(e.path() / "status");
    while (std::getline(status, line))
      if (line.starts_with("VmHWM:")) peak = std::max(peak, std::stod(line.substr(6)) / 1024);
  }
  return peak;
}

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

TEST_F(CatPage, CuteInTheCatMenuOpensTheUnlockDialog) {
  // An own cat without cute animation; then logged in (the token lives in the page's storage).
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  start(R"({"settings": {"desktopCatId": "20000000-0000-4000-8000-000000000002"}})");
  // Logged in as the login form does it, as the test world's Alice.
  json token = run("main", R"JS(
    const form = new FormData();
    form.append('username', 'alice@purrbox.test');
    form.append('password', 'alice-password');
    const answer = await fetch()JS" + json(testing::kAppServerOrigin + "/api/v1/login/access-token").dump() +
                               R"JS(, { method: 'POST', body: form });
    return (await answer.json()).access_token;)JS");
  ASSERT_TRUE(token.is_string()) << token.dump();
  run("main", "localStorage.setItem('access_token', " + token.dump() +
                  "); window.__beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
  ASSERT_TRUE(wait_page("main", "return window.__beforeReload === undefined && document.readyState === 'complete'"))
      << "the page did not load again";
  ASSERT_TRUE(app_->wait_pages());
  ASSERT_TRUE(wait_cat());
  // Still the cat page, and logged in: it has its credits.
  ASSERT_TRUE(wait_page("main", R"JS(
    return location.pathname === '/' && performance.getEntriesByType('resource')
      .some((e) => e.name.endsWith('/api/v1/credits/me') && e.responseEnd > 0);)JS"))
      << run("main", "return location.href");
  json w = placed_cat();
  const int cx = w.value("x", 0) + w.value("width", 0) / 2, cy = w.value("y", 0) + w.value("height", 0) / 2;
  sh("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 click 3");
  // The right click pops the cat menu up at the pointer: the tray menu plus the three cat actions.
  json popups;
  for (int i = 0; i < 50; ++i) {
    popups = app_->call({{"op", "menu_popups"}});
    if (popups.value("popups", json::array()).size() > 0) break;
    std::this_thread::sleep_for(100ms);
  }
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
