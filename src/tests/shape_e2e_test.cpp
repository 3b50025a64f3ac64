// The cat on a desktop that does not composite, on a display of the test's own (Xvfb + openbox
// and a blue root window, no compositor unless the test starts one): only the cat's pixels are
// the window, on screen and for the pointer, drawn in their own colours (no dark rim, no darker
// cat at a lower opacity); a compositor starting or stopping switches the window between shaped
// and plainly transparent; click-through and hover-hide hold in both. No page or picture ends
// the program or stalls the desktop through the shape, and the unlock dialog's mask takes clicks.
#include <gtest/gtest.h>

#include <X11/extensions/shape.h>

#include <algorithm>

#include "src/tests/e2e_support.h"
#include "src/tests/fake_backend.h"
#include "src/tests/private_display.h"

namespace purrbox::e2e {
namespace {

using testing::PrivateDisplay;

constexpr unsigned long kRoot = 0x3a7bd5;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
struct Point {
  int x = 0, y = 0;
};

// The screen's pixels over a rectangle (0xRRGGBB), as the X server shows them.
class Pixels {
 public:
  Pixels(Display* d, Rect r) : r_(r), px_(static_cast<size_t>(r.w * r.h), ~0UL) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
    if (!image) return;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) px_[static_cast<size_t>(y * r.w + x)] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
  }
  // At a point relative to the rectangle.
  unsigned long at(int x, int y) const { return px_[static_cast<size_t>(y * r_.w + x)]; }
  bool root(int x, int y) const { return at(x, y) == kRoot; }
  // The 4x4 patches in the corners all show the root window.
  bool corners_root() const {
    for (int cx : {0, r_.w - 4})
      for (int cy : {0, r_.h - 4})
        for (int dx = 0; dx < 4; ++dx)
          for (int dy = 0; dy < 4; ++dy)
            if (!root(cx + dx, cy + dy)) return false;
    return true;
  }
  // Of the pixels in the middle half that are not the root's, the share drawn in colour (not
  // near black): a shape over pixels the window did not paint shows black.
  double coloured_share() const {
    int cat = 0, coloured = 0;
    for (int y = r_.h / 4; y < 3 * r_.h / 4; ++y)
      for (int x = r_.w / 4; x < 3 * r_.w / 4; ++x) {
        if (root(x, y)) continue;
        ++cat;
        const unsigned long p = at(x, y);
        coloured += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 0x90;
      }
    return cat ? static_cast<double>(coloured) / cat : 0;
  }
  // Of the pixels that are not the root's, the share near black (no channel above 0x30): the
  // cat's own darkest lines are brown, a shadow drawn opaque is black.
  double near_black_share() const {
    int cat = 0, black = 0;
    for (unsigned long p : px_) {
      if (p == kRoot || p == ~0UL) continue;
      ++cat;
      black += ((p >> 16) & 0xff) <= 0x30 && ((p >> 8) & 0xff) <= 0x30 && (p & 0xff) <= 0x30;
    }
    return cat ? static_cast<double>(black) / cat : 1;
  }
  // The mean brightness (0 to 255) of the pixels that are not the root's, and how many they are.
  std::pair<double, int> brightness() const {
    double sum = 0;
    int n = 0;
    for (unsigned long p : px_) {
      if (p == kRoot || p == ~0UL) continue;
      ++n;
      sum += (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)) / 3.0;
    }
    return {n ? sum / n : 0, n};
  }
  // Pixels in the middle half that are not the root's: the cat.
  int cat_pixels() const {
    int n = 0;
    for (int y = r_.h / 4; y < 3 * r_.h / 4; ++y)
      for (int x = r_.w / 4; x < 3 * r_.w / 4; ++x) n += !root(x, y);
    return n;
  }
  const Rect& rect() const { return r_; }

 private:
  Rect r_;
  std::vector<unsigned long> px_;
};

class ShapedCat : public AppTest {
 protected:
  void SetUp() override {
    if (std::string tool = PrivateDisplay::missing_tool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    screen_ = std::make_unique<PrivateDisplay>();
    ASSERT_TRUE(screen_->ok()) << "could not start Xvfb + openbox of the test's own";
    screen_->make_current();
    AppTest::SetUp();
    prelude_ = "const shell = window.__PURRBOX_SHELL__;\n";
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    AppTest::TearDown();
    if (x_) XCloseDisplay(x_);
    screen_.reset();
  }

  json shape() {
    json r = app_->call({{"op", "shape"}, {"label", "main"}});
    return r.value("ok", false) ? r["shape"] : json::object();
  }
  template <class Pred>
  bool wait(Pred pred, std::chrono::milliseconds timeout = 30s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return pred();
  }
  // The cat window on screen, sized to `side`, once the page has put it in its first place, 16 px
  // in from the work area's bottom-right corner.
  Rect cat_window(int side) {
    const auto wa = XView().workarea();
    const int x = static_cast<int>(wa[0] + wa[2]) - side - 16, y = static_cast<int>(wa[1] + wa[3]) - side - 16;
    json w = app_->wait_window("main", [&](const json& m) {
      return m.value("mapped", false) && m.value("width", 0) == side && m.value("x", 0) == x && m.value("y", 0) == y;
    }, 30s);
    EXPECT_EQ(w.value("x", 0), x) << w.dump() << app_->stderr_text();
    return {x, y, side, side};
  }
  // Waits until the window shows the cat with the root window in its corners.
  bool cat_over_root(Rect r) {
    return wait([&] {
      Pixels p(x_, r);
      return p.corners_root() && p.cat_pixels() > r.w * r.h / 50;
    });
  }
  // The cat's pixel nearest the window's centre, and a root pixel next to a cat pixel within the
  // cat's bounding box (just outside its body), both in screen coordinates.
  static bool cat_and_outside(const Pixels& p, Point& on, Point& off) {
    const Rect& r = p.rect();
    long best = -1;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        if (p.root(x, y)) continue;
        long d = static_cast<long>(x - r.w / 2) * (x - r.w / 2) + static_cast<long>(y - r.h / 2) * (y - r.h / 2);
        if (best < 0 || d < best) best = d, on = {r.x + x, r.y + y};
      }
    // Rows from the middle outwards, each from the centre leftwards: the first root pixel past the
    // body, 2 px clear of it.
    for (int d = 0; d < r.h / 2; ++d)
      for (int y : {r.h / 2 + d, r.h / 2 - d})
        for (int x = r.w / 2; x >= 3 && y >= 0 && y < r.h; --x)
          if (!p.root(x, y) && p.root(x - 1, y) && p.root(x - 2, y) && p.root(x - 3, y)) {
            off = {r.x + x - 3, r.y + y};
            return best >= 0;
          }
    return false;
  }
  // The whole test display, kept for a look.
  void screenshot(const std::string& name) {
    sh("mkdir -p /tmp/purrbox-e2e-shots && import -window root /tmp/purrbox-e2e-shots/" + name + ".png 2>/dev/null");
  }
  // The bounding shape of the program's window as the X server holds it.
  std::vector<XRectangle> bounding(const json& window) {
    int n = 0, order = 0;
    XRectangle* rects = XShapeGetRectangles(x_, window.value("xid", 0UL), ShapeBounding, &n, &order);
    std::vector<XRectangle> out(rects, rects + n);
    if (rects) XFree(rects);
    return out;
  }
  // What the preference window's update does: stores the change and broadcasts the record.
  void change(const std::string& patch) {
    run("preference", R"JS(
      const rid = await shell.invoke('plugin:store|load', { path: 'pet-settings.json' });
      const [current] = await shell.invoke('plugin:store|get', { rid, key: 'settings' });
      const next = { ...(current ?? {}), ...)JS" + patch + R"JS( };
      await shell.invoke('plugin:store|set', { rid, key: 'settings', value: next });
      await shell.invoke('plugin:store|save', { rid });
      await shell.invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: next });
      return true;)JS");
  }
  // Waits until the cat page listens for changes (it has built the tray menu from its settings).
  void wait_settled() {
    ASSERT_TRUE(wait([&] {
      json t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
      return t.value("ok", false) && t["tray"]["menu"].size() > 0;
    })) << app_->stderr_text();
  }

  // The program still runs and its cat page answers a script.
  void answers() {
    ASSERT_TRUE(app_->alive()) << app_->stderr_text();
    json r = app_->eval("main", "return 6 * 7;");
    EXPECT_EQ(r.value("value", json()), 42) << r.dump() << app_->stderr_text();
  }
  // Puts a canvas over the whole cat page whose frames a script draws: `frame(data, w, h, n)`
  // fills frame n's RGBA pixels once; with `flip`, the two first frames alternate on every frame.
  void cover_page(const std::string& frame, bool flip) {
    run("main", R"JS(
      const c = document.createElement('canvas');
      c.width = Math.round(innerWidth * devicePixelRatio);
      c.height = Math.round(innerHeight * devicePixelRatio);
      c.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:100;pointer-events:none';
      document.body.appendChild(c);
      const g = c.getContext('2d');
      const frames = [0, 1].map((n) => {
        const image = g.createImageData(c.width, c.height);
        ()JS" + frame + R"JS()(image.data, c.width, c.height, n);
        return image;
      });
      g.putImageData(frames[0], 0, 0);
      window.__frames = 0;
      if ()JS" + std::string(flip ? "true" : "false") + R"JS() {
        const next = () => { window.__frames += 1; g.putImageData(frames[window.__frames % 2], 0, 0); requestAnimationFrame(next); };
        requestAnimationFrame(next);
      }
      return true;)JS");
  }

  std::unique_ptr<PrivateDisplay> screen_;
  Display* x_ = nullptr;
};

// Every X request of the shape is one the server takes: its rectangles, as the X server holds
// them, stay within what one request carries, and no request met an error.
void expect_sendable(const json& shape, const std::vector<XRectangle>& held) {
  EXPECT_LE(held.size(), 4096u) << shape.dump();
  EXPECT_EQ(shape.value("errors", -1), 0) << shape.dump();
}

TEST_F(ShapedCat, WithoutACompositorOnlyTheCatsPixelsAreTheWindowAtEveryScale) {
  for (int scale : {100, 50, 150}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    start(R"({"settings": {"scale": )" + std::to_string(scale) + "}}");
    const int side = 320 * scale / 100;
    Rect r = cat_window(side);
    ASSERT_TRUE(cat_over_root(r)) << "the window's square is not the root's colour around the cat\n"
                                  << shape().dump() << app_->stderr_text();
    screenshot("shaped-cat-" + std::to_string(scale));
    Point on, off;
    ASSERT_TRUE(wait([&] { return cat_and_outside(Pixels(x_, r), on, off); }));
    EXPECT_NE(screen_pixel(x_, on.x, on.y), kRoot);
    EXPECT_EQ(screen_pixel(x_, off.x, off.y), kRoot) << off.x << "," << off.y;
    EXPECT_TRUE(shape().value("shaped", false)) << shape().dump();

    // The pointer: beside the cat it reaches the window below, on the cat the cat.
    ClickTarget below(r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), kRoot);
    EXPECT_TRUE(wait([&] { return below.hit_at(off.x, off.y); })) << below.window_at(off.x, off.y);
    EXPECT_FALSE(below.hit_at(on.x, on.y)) << below.window_at(on.x, on.y);
    sh("xdotool mousemove " + std::to_string(off.x) + " " + std::to_string(off.y) + " click 1");
    EXPECT_TRUE(wait([&] { return below.presses() == 1; }, 10s));
    sh("xdotool mousemove 5 5");
    app_.reset();
  }
}

TEST_F(ShapedCat, TheShapeFollowsTheCatsFramesAndItsGreetingBubble) {
  start();
  Rect r = cat_window(320);
  ASSERT_TRUE(cat_over_root(r)) << shape().dump();
  wait_settled();
  // The walk draws new frames: the shape is sent again as they change, and each sample of the
  // screen shows the cat in its colours over the root window.
  // (A sample may still meet the window between a new shape and its paint, under load.)
  json first = shape();
  int black = 0;
  for (int i = 0; i < 40; ++i) {
    Pixels p(x_, r);
    EXPECT_TRUE(p.corners_root()) << "sample " << i;
    black += p.coloured_share() < 0.6;
    if (i == 10) screenshot("shaped-cat-walking");
    std::this_thread::sleep_for(40ms);
  }
  EXPECT_LE(black, 2) << "of 40 samples, the cat was drawn black in " << black;
  EXPECT_GE(shape().value("updates", 0), first.value("updates", 0) + 3) << first.dump() << shape().dump();

  // A click greets: the bubble at the top of the window is drawn, with the root colour beside it.
  Point on, off;
  ASSERT_TRUE(wait([&] { return cat_and_outside(Pixels(x_, r), on, off); }));
  const int top = r.h * 8 / 100 + 12;  // inside the bubble's line of text
  auto bubble_row = [&](const Pixels& p) {
    int n = 0;
    for (int x = r.w / 4; x < 3 * r.w / 4; ++x) n += !p.root(x, top);
    return n;
  };
  sh("xdotool mousemove " + std::to_string(on.x) + " " + std::to_string(on.y) + " click 1 mousemove 5 5");
  ASSERT_TRUE(wait([&] { return bubble_row(Pixels(x_, r)) > 20; }, 20s)) << "no bubble drawn";
  screenshot("shaped-cat-greeting");
  Pixels greeting(x_, r);
  EXPECT_TRUE(greeting.corners_root());
  EXPECT_TRUE(greeting.root(1, top)) << "the bubble's row is the root's colour beyond the bubble";
}

TEST_F(ShapedCat, ACompositorStartingUnshapesTheWindowAndOneStoppingShapesItAgain) {
  start();
  Rect r = cat_window(320);
  ASSERT_TRUE(cat_over_root(r)) << shape().dump();
  json w = app_->window("main");

  ASSERT_TRUE(screen_->start_compositor());
  ASSERT_TRUE(wait([&] { return shape().value("shaped", true) == false; })) << shape().dump();
  auto whole = bounding(w);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].width, r.w);
  EXPECT_EQ(whole[0].height, r.h);
  // Still transparent, as the compositor blends it.
  EXPECT_TRUE(cat_over_root(r));
  screenshot("composited-cat");
  {
    ClickTarget below(r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), kRoot);
    EXPECT_FALSE(below.hit_at(r.x + 2, r.y + 2)) << "composited, the whole window takes the pointer";
  }

  ASSERT_TRUE(screen_->stop_compositor());
  ASSERT_TRUE(wait([&] { return shape().value("shaped", false) == true && bounding(w).size() > 1; }))
      << shape().dump();
  EXPECT_TRUE(cat_over_root(r));
  ClickTarget below(r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), kRoot);
  EXPECT_TRUE(below.hit_at(r.x + 2, r.y + 2));
}

// Click-through lets the pointer through the cat itself, however often the shape is sent again;
// hover-hide takes the cat away (no pixels) and gives it back, with or without a compositor.
TEST_F(ShapedCat, ClickThroughAndHoverHideHoldWithAndWithoutACompositor) {
  for (bool composited : {false, true}) {
    SCOPED_TRACE(composited ? "composited" : "not composited");
    if (composited) {
      ASSERT_TRUE(screen_->start_compositor());
    }
    start(R"({"settings": {"passThrough": true}})");
    Rect r = cat_window(320);
    ASSERT_TRUE(cat_over_root(r)) << shape().dump();
    wait_settled();
    EXPECT_EQ(shape().value("shaped", composited), !composited) << shape().dump();
    Point on, off;
    ASSERT_TRUE(wait([&] { return cat_and_outside(Pixels(x_, r), on, off); }));
    ClickTarget below(r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), kRoot);
    EXPECT_TRUE(wait([&] { return below.hit_at(on.x, on.y); })) << below.window_at(on.x, on.y);
    if (!composited) {
      json first = shape();
      ASSERT_TRUE(wait([&] { return shape().value("updates", 0) >= first.value("updates", 0) + 3; }));
    }
    EXPECT_TRUE(below.hit_at(on.x, on.y)) << "a new shape gave the pointer back to the cat";

    change(R"({ passThrough: false })");
    EXPECT_TRUE(wait([&] { return !below.hit_at(on.x, on.y); })) << below.window_at(on.x, on.y);
    EXPECT_EQ(below.hit_at(off.x, off.y), !composited);

    change(R"({ passThrough: false, hideOnHover: true })");
    sh("xdotool mousemove " + std::to_string(on.x) + " " + std::to_string(on.y));
    EXPECT_TRUE(wait([&] { return Pixels(x_, r).cat_pixels() == 0 && below.hit_at(on.x, on.y); }))
        << "the hidden cat still shows or takes the pointer";
    if (!composited) {
      EXPECT_EQ(shape().value("rectangles", -1), 0) << shape().dump();
    }
    sh("xdotool mousemove 5 5");
    EXPECT_TRUE(cat_over_root(r)) << "the cat did not come back";
    EXPECT_TRUE(wait([&] { return !below.hit_at(on.x, on.y); }));
    app_.reset();
  }
}

// A page of single-pixel dots over the whole window (51,200 runs) and a stored picture of thin
// slanted lines at 300 % (tens of thousands of runs): each once ended the program at once (its
// one shape request overran what a request holds). The shape goes coarser; the program runs on.
TEST_F(ShapedCat, NoPageAndNoPictureEndsTheProgramThroughItsShape) {
  {
    SCOPED_TRACE("a page of dots");
    start();
    Rect r = cat_window(320);
    ASSERT_TRUE(cat_over_root(r)) << shape().dump();
    wait_settled();
    const json before = shape();
    cover_page(R"JS((data, w, h) => {
      for (let y = 0; y < h; y += 1)
        for (let x = y % 2; x < w; x += 2) data.set([240, 144, 48, 255], (y * w + x) * 4);
    })JS", false);
    ASSERT_TRUE(wait([&] { return shape().value("coarse", 0) > before.value("coarse", 0) || !app_->alive(); }))
        << shape().dump();
    std::this_thread::sleep_for(1s);  // errors arrive after the request: let them come
    answers();
    json w = app_->window("main");
    expect_sendable(shape(), bounding(w));
    screenshot("shaped-dots");
    // Over the dots the window is the page's, drawn in its colours, not a square of black.
    Pixels p(x_, r);
    EXPECT_GT(p.coloured_share(), 0.9);
    app_.reset();
  }
  {
    SCOPED_TRACE("a picture of thin lines at 300 %");
    testing::FakeBackend backend;
    ASSERT_EQ(backend.error(), "");
    ASSERT_EQ(backend.plant_picture("/static/lines.png", 320, 320, "lines"), "");
    start(json{{"settings", {{"scale", 300}, {"desktopCatGifUrl", testing::kAppServerOrigin + "/static/lines.png"}}}}.dump());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_page("main", R"JS(
      const img = document.querySelector('img.pet-cat');
      return !!img && img.complete && img.naturalWidth === 320 && img.src.endsWith('/static/lines.png');)JS", 30s))
        << run("main", "return document.body.innerHTML.slice(0, 400)");
    ASSERT_TRUE(wait([&] { return shape().value("coarse", 0) > 0 || !app_->alive(); }, 30s))
        << shape().dump() << run("main", "return [document.body.style.background, document.body.innerText.slice(0, 300)]").dump();
    std::this_thread::sleep_for(1s);
    answers();
    json w = app_->window("main");
    expect_sendable(shape(), bounding(w));
    EXPECT_GE(w.value("width", 0), 700) << w.dump();
    screenshot("shaped-lines-300");
  }
}

// A page that flips a pattern of 16,000 runs on every frame once kept the X server busy and the
// page's scripts waiting for seconds. Such a shape goes coarser; one of some thousands of
// rectangles is complex and goes at most 4 times a second; a script answers either way.
TEST_F(ShapedCat, APageFlippingADenseShapeOnEveryFrameStallsNothing) {
  start();
  Rect r = cat_window(320);
  ASSERT_TRUE(cat_over_root(r)) << shape().dump();
  wait_settled();
  struct Pattern {
    const char* name;
    const char* frame;
    bool complex;
  };
  const Pattern patterns[] = {
      // 3-pixel dashes every 6 pixels, shifted on every other row and every other frame.
      {"16,000 runs", R"JS((data, w, h, n) => {
        for (let y = 0; y < h; y += 1)
          for (let x = ((y + n) % 2) * 3; x < w; x += 6)
            for (let i = x; i < Math.min(w, x + 3); i += 1) data.set([240, 144, 48, 255], (y * w + i) * 4);
      })JS", false},
      // 3200 rectangles: 2-pixel dashes every 8 pixels on every 4th row, 4 pixels further on each frame.
      {"3200 rectangles", R"JS((data, w, h, n) => {
        for (let y = 0; y < h; y += 4)
          for (let x = n * 4; x < w; x += 8)
            for (let i = x; i < Math.min(w, x + 2); i += 1) data.set([240, 144, 48, 255], (y * w + i) * 4);
      })JS", true},
  };
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    cover_page(pattern.frame, true);
    ASSERT_TRUE(wait_page("main", "return window.__frames > 10"));
    const json first = shape();
    const int frames0 = run("main", "return window.__frames").get<int>();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<double> answersMs;
    for (int i = 0; i < 9; ++i) {
      const auto a = std::chrono::steady_clock::now();
      json reply = app_->eval("main", "return 1;");
      answersMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
      EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
      std::this_thread::sleep_for(300ms);
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const json last = shape();
    std::sort(answersMs.begin(), answersMs.end());
    EXPECT_LT(answersMs[4], 250) << "a script in the cat page answered in a median of " << answersMs[4] << " ms";
    const int frames = run("main", "return window.__frames").get<int>() - frames0;
    EXPECT_GT(frames / secs, 5) << "the page drew " << frames << " frames in " << secs << " s";
    const double updates = last.value("updates", 0.0) - first.value("updates", 0.0);
    EXPECT_LE(updates, 4 * secs + 2) << first.dump() << last.dump();
    if (pattern.complex) {
      EXPECT_GT(last.value("deferred", 0), first.value("deferred", 0)) << last.dump();
      EXPECT_GT(last.value("rectangles", 0), 2048) << last.dump();
    } else {
      EXPECT_GE(last.value("coarse", 0), 1) << "the shape was sent as drawn: " << last.dump();
    }
    expect_sendable(last, bounding(app_->window("main")));
    screenshot(std::string("shaped-flipping-") + (pattern.complex ? "complex" : "dense"));
    run("main", "document.querySelector('canvas').remove(); return true;");
  }
  answers();
}

// Nothing blends here: a pixel is the window's where the page draws it mostly opaque, in its own
// colour. The soft drop shadow is not drawn (no near-black rim), and at opacity 50 % the cat keeps
// its colours and its whole shape rather than turning brown-grey.
TEST_F(ShapedCat, TheCatHasNoDarkRimAndKeepsItsColoursAtHalfOpacity) {
  start();
  Rect r = cat_window(320);
  ASSERT_TRUE(cat_over_root(r)) << shape().dump();
  wait_settled();
  // Eight samples of the screen with the cat on it (between two pictures the page may draw none):
  // the medians of their mean brightness, pixel count and share of near-black pixels (a sample
  // may meet the window between a new shape and its paint, under load).
  auto sample = [&] {
    std::vector<double> mean, count, black;
    for (int i = 0; i < 40 && mean.size() < 8; ++i) {
      Pixels p(x_, r);
      auto [m, n] = p.brightness();
      if (n >= r.w * r.h / 50) {
        mean.push_back(m);
        count.push_back(n);
        black.push_back(p.near_black_share());
      }
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(mean.size(), 8u);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    return std::tuple<double, double, double>{median(mean), median(count), black.empty() ? 1.0 : median(black)};
  };
  const auto [full, fullPixels, fullBlack] = sample();
  screenshot("shaped-cat-idle");
  EXPECT_LT(fullBlack, 0.02) << "near-black share of the drawn pixels at 100 %";

  change(R"({ opacity: 50 })");
  ASSERT_TRUE(wait_page("main", "return getComputedStyle(document.querySelector('[data-testid=\"desktop-cat-page\"]')).opacity === '0.5'"));
  ASSERT_TRUE(cat_over_root(r));
  std::this_thread::sleep_for(500ms);
  const auto [half, halfPixels, halfBlack] = sample();
  screenshot("shaped-cat-opacity-50");
  EXPECT_GE(half, full * 0.95) << "mean brightness " << half << " at 50 % against " << full << " at 100 %";
  EXPECT_GE(halfPixels, fullPixels * 0.8) << "the cat lost its shape at 50 %";
  EXPECT_LT(halfBlack, 0.02);
}

// Composited, a click beside the open unlock dialog lands on its clear mask and closes it.
// Shaped, the grown window is the window's too (showing what lies below), and takes it the same.
TEST_F(ShapedCat, AClickOnTheMaskBesideTheUnlockDialogClosesIt) {
  testing::FakeBackend backend;
  ASSERT_EQ(backend.error(), "");
  start(R"({"settings": {"desktopCatId": "20000000-0000-4000-8000-000000000002"}})");
  log_in_main(testing::kAppServerOrigin, "alice@purrbox.test", "alice-password");
  if (HasFatalFailure()) return;
  Rect r = cat_window(320);
  ASSERT_TRUE(cat_over_root(r)) << shape().dump();
  wait_settled();
  sh("xdotool mousemove " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + " sleep 0.2 click 3");
  ASSERT_TRUE(wait([&] { return app_->call({{"op", "menu_popups"}}).value("popups", json::array()).size() > 0; }, 10s));
  ASSERT_TRUE(app_->call({{"op", "menu_choose"}, {"item", "cute"}}).value("ok", false));
  ASSERT_TRUE(wait_page("main", "return !!document.querySelector('[role=\"dialog\"]')")) << run("main", "return document.body.innerText");
  // The window grown round the dialog, and the dialog's box in it.
  json w;
  ASSERT_TRUE(wait([&] {
    w = app_->window("main");
    return w.value("width", 0) > r.w || w.value("height", 0) > r.h;
  })) << w.dump();
  ASSERT_TRUE(wait_page("main", "return document.querySelector('[role=\"dialog\"]').getBoundingClientRect().width > 0"));
  ASSERT_TRUE(wait([&] { return shape().value("rectangles", 0) == 1; })) << "the mask is not the window's: " << shape().dump();
  // Grown, then moved round the cat where it stood.
  ASSERT_TRUE(wait([&] {
    w = app_->window("main");
    return w.value("x", 0) <= r.x && w.value("y", 0) <= r.y && w.value("x", 0) + w.value("width", 0) >= r.x + r.w &&
           w.value("y", 0) + w.value("height", 0) >= r.y + r.h;
  })) << w.dump();
  const Rect grown{w.value("x", 0), w.value("y", 0), w.value("width", 0), w.value("height", 0)};
  json box = run("main", R"JS(const b = document.querySelector('[role="dialog"]').getBoundingClientRect();
    return [Math.round(b.left), Math.round(b.top), Math.round(b.right), Math.round(b.bottom)];)JS");
  // A point of the mask: beside the dialog, near the window's edge.
  Point mask{grown.x + 4, grown.y + 4};
  if (box[0].get<int>() <= 4 && box[1].get<int>() <= 4) mask = {grown.x + grown.w - 5, grown.y + grown.h - 5};
  // The clear mask shows what lies below (the root's blue), as a compositor shows it.
  auto near_root = [](unsigned long p) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((kRoot >> shift) & 0xff)) > 3) return false;
    return true;
  };
  EXPECT_TRUE(wait([&] { return near_root(screen_pixel(x_, mask.x, mask.y)); }))
      << std::hex << screen_pixel(x_, mask.x, mask.y);
  screenshot("shaped-unlock-dialog");
  ClickTarget below(grown.x, grown.y, static_cast<unsigned>(grown.w), static_cast<unsigned>(grown.h), kRoot);
  EXPECT_FALSE(below.hit_at(mask.x, mask.y)) << below.window_at(mask.x, mask.y);
  sh("xdotool mousemove " + std::to_string(mask.x) + " " + std::to_string(mask.y) + " click 1 mousemove 5 5");
  EXPECT_TRUE(wait_page("main", "return !document.querySelector('[role=\"dialog\"]')", 10s)) << "the dialog stayed open";
  EXPECT_EQ(below.presses(), 0) << "the click went through the mask";
  // Closed, the window is the cat's alone again.
  EXPECT_TRUE(cat_over_root(r));
}

}  // namespace
}  // namespace purrbox::e2e
