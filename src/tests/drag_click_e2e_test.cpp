// Drags of the cat with the real pointer, each followed by a click that must greet: every release
// of a drag reaches the page (none is taken by the engine dragging a selection out), so no click
// after one is taken for the end of a stale drag, and the window ends where the cat was dropped.
// On a display of the test's own, with and without a compositor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/tests/e2e_support.h"
#include "src/tests/private_display.h"

namespace purrbox::e2e {
namespace {

using testing::PrivateDisplay;

// A drag: where the pointer goes (page pixels = physical at scale 1), in how many moves, and how
// long it waits between them (0: as fast as the pointer can go).
struct DragCase {
  const char* name;
  int dx, dy;
  int moves;
  int pause_ms;
};

const DragCase kDrags[] = {
    {"just past the threshold, right", 7, 0, 1, 0},
    {"just past the threshold, up", 0, -7, 2, 0},
    {"short, one move, down-left", -25, 20, 1, 0},
    {"short, two moves, up-right", 30, -25, 2, 0},
    {"short, two quick moves, left", -40, 0, 2, 5},
    {"medium, three moves, down", 0, 90, 3, 0},
    {"medium, five moves, up-left", -110, -70, 5, 10},
    {"long, one jump, right", 260, 0, 1, 0},
    {"long, ten moves, down-right", 200, 150, 10, 15},
    {"long, twenty slow moves, left", -300, 40, 20, 30},
    {"long, two moves, up", 0, -220, 2, 0},
    {"diagonal, four moves, down-left", -150, 150, 4, 0},
};

class DragThenClick : public AppTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (std::string tool = PrivateDisplay::missing_tool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    screen_ = std::make_unique<PrivateDisplay>();
    ASSERT_TRUE(screen_->ok()) << "could not start Xvfb + openbox of the test's own";
    if (GetParam()) {
      ASSERT_TRUE(screen_->start_compositor()) << "xcompmgr did not take the screen";
    }
    screen_->make_current();
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    screen_.reset();
  }
  std::string state() {
    return run("main", "return document.querySelector('[data-testid=\"desktop-cat-page\"]').dataset.catState").get<std::string>();
  }
  // What the page heard of the pointer lately, for a failure's message.
  std::string pointer_log() { return run("main", "return (window.__pointerLog || []).slice(-40).join(' ')").dump(); }

  std::unique_ptr<PrivateDisplay> screen_;
};

TEST_P(DragThenClick, EveryClickAfterADragGreetsAndTheCatStaysWhereItWasDropped) {
  // The cat in the middle of the screen, so that no drag of the table reaches an edge.
  start(R"({"settings": {"position": {"x": 480, "y": 240}, "keepInScreen": true}})");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_page("main", R"JS(
    const img = document.querySelector('[data-testid="desktop-cat-page"] img');
    return !!img && img.complete && img.naturalWidth > 0;)JS"));
  json w = app_->wait_window("main", [](const json& n) { return n.value("x", 0) == 480 && n.value("y", 0) == 240; }, 20s);
  ASSERT_EQ(w.value("x", 0), 480) << w.dump();
  run("main", R"JS(
    window.__pointerLog = [];
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture'])
      document.addEventListener(type, (e) => window.__pointerLog.push(`${type.replace('pointer', '')}:${e.buttons}@${e.screenX},${e.screenY}`), true);
    return true;)JS");
  int x = 480, y = 240;
  const int side = w.value("width", 0);
  int lost = 0, total = 0;
  std::vector<std::string> failures;
  const std::string greets = "return document.querySelector('[data-testid=\"desktop-cat-page\"]').dataset.catState === 'greet'";
  const std::string idles = "return document.querySelector('[data-testid=\"desktop-cat-page\"]').dataset.catState === 'idle'";
  for (int round = 0; round < 2; ++round) {
    // A user who clicks the cat three times quickly: the engine would select the page, and the
    // next press on the cat would drag that selection out instead of the window.
    sh("xdotool mousemove " + std::to_string(x + side / 2) + " " + std::to_string(y + side / 2) + " sleep 0.1 click --repeat 3 --delay 80 1");
    EXPECT_TRUE(wait_page("main", greets, 5s)) << "the triple click did not greet";
    EXPECT_TRUE(wait_page("main", idles, 10s));
    for (const DragCase& c : kDrags) {
      for (int sign : {1, -1}) {  // there and back again
        const int dx = sign * c.dx, dy = sign * c.dy;
        const int px = x + side / 2, py = y + side / 2;
        std::string cmd = "xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.15 mousedown 1";

        for (int i = 1; i <= c.moves; ++i) {
          if (c.pause_ms > 0) cmd += " sleep " + std::to_string(c.pause_ms / 1000.0);
          cmd += " mousemove " + std::to_string(px + dx * i / c.moves) + " " + std::to_string(py + dy * i / c.moves);
        }
        cmd += " mouseup 1";
        sh(cmd);
        const int nx = x + dx, ny = y + dy;
        json moved = app_->wait_window("main", [&](const json& n) { return n.value("x", 0) == nx && n.value("y", 0) == ny; }, 10s);
        const std::string what = std::string(c.name) + (sign < 0 ? " (back)" : "") + ", round " + std::to_string(round + 1);
        if (moved.value("x", 0) != nx || moved.value("y", 0) != ny)
          failures.push_back(what + ": the window is at " + moved.dump() + ", not at " + std::to_string(nx) + "," + std::to_string(ny));
        x = moved.value("x", nx);
        y = moved.value("y", ny);
        // The drag greets nobody; the click right after it, where the cat now is, does.
        if (state() != "idle") failures.push_back(what + ": the drag itself greeted");
        sh("xdotool mousemove " + std::to_string(x + side / 2) + " " + std::to_string(y + side / 2) + " sleep 0.05 click 1");
        ++total;
        if (!wait_page("main", greets, 5s)) {
          ++lost;
          failures.push_back(what + ": the click did not greet; pointer: " + pointer_log());
        }
        // Back to idle before the next drag, so that the next greeting is seen.
        EXPECT_TRUE(wait_page("main", idles, 10s));
      }
    }
  }
  EXPECT_EQ(lost, 0) << lost << " of " << total << " clicks after a drag did not greet";
  for (const auto& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Desktops, DragThenClick, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? std::string("Composited") : std::string("WithoutCompositor"); });

}  // namespace
}  // namespace purrbox::e2e
