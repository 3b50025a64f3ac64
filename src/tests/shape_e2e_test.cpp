// The cat on a desktop that does not composite, on a display of the test's own (Xvfb + openbox
// and a blue root window, no compositor unless the test starts one): only the cat's pixels are
// the window, on screen and for the pointer; a compositor starting or stopping switches the window
// between shaped and plainly transparent; click-through and hover-hide hold in both.
#include <gtest/gtest.h>

#include <X11/extensions/shape.h>

#include <algorithm>

#include "src/tests/e2e_support.h"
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
    // Everything here, the program and the X clients of the checks, goes to that display.
    if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
    ::setenv("DISPLAY", screen_->name().c_str(), 1);
    AppTest::SetUp();
    prelude_ = "const shell = window.__PURRBOX_SHELL__;\n";
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    AppTest::TearDown();
    if (x_) XCloseDisplay(x_);
    screen_.reset();
    if (oldDisplay_.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
  }

  json shape() {
    json r = app_->call({{"op", "shape"}, {"label", "main"}});
    return r.value("ok", false) ? r["shape"] : json();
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

  std::unique_ptr<PrivateDisplay> screen_;
  std::string oldDisplay_;
  Display* x_ = nullptr;
};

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

}  // namespace
}  // namespace purrbox::e2e
