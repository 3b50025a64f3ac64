/*
 * Checks two window hooks against a headless backend, with no real screen: one places the main
 * window at the bottom right of its monitor's work area, the other turns a close request into a
 * hide. Each test gets a freshly built and started shell, sets sizes, scales or failure flags on
 * the fake window and monitor, then reads back the recorded moves or the visibility. Failures
 * inside the hooks are expected to be swallowed, so the placement call still reports ok.
 */
#include <gtest/gtest.h>

#include "shell/headless/headless_backend.h"
#include "src/lib/app.h"

namespace purrbox {
namespace {

using namespace shell;

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<HeadlessBackend>();
    // Taken before the move below hands ownership to the shell; the raw pointer is valid only
    // while the shell keeps the backend.
    backend_ = backend.get();
    shell_ = ShellBuilder().on_window_event(hide_on_close).build(config::build_context(AssetManifest{}), std::move(backend));
    shell_->run();
    main_ = backend_->find("main");
    ASSERT_NE(main_, nullptr);
  }
  HeadlessBackend* backend_ = nullptr;
  HeadlessWindow* main_ = nullptr;
  std::unique_ptr<Shell> shell_;
};

TEST_F(Hooks, PlacesMainBottomRightSixteenLogicalPixelsIn) {
  struct Case {
    const char* name;
    PhysicalPosition workPos;
    PhysicalSize work;
    PhysicalSize window;
    double scale;
    bool failSize;
    // Expected logical position. At scale 1.5, x is 1920 / 1.5 - 480 / 1.5 - 16 = 944. An
    // unreadable size counts as zero, so x is 1920 - 0 - 16 = 1904.
    double x, y;
  } cases[] = {
      {"scale 1", {0, 0}, {1920, 1040}, {320, 320}, 1.0, false, 1584, 704},
      {"scale 1.5", {0, 0}, {1920, 1040}, {480, 480}, 1.5, false, 944, 1040 / 1.5 - 320 - 16},
      {"left of primary", {-1920, 0}, {1920, 1040}, {320, 320}, 1.0, false, -336, 704},
      {"size unreadable", {0, 0}, {1920, 1040}, {320, 320}, 1.0, true, 1904, 1024},
  };
  for (const auto& c : cases) {
    // Moves accumulate on the window, so without this the count of one and moves[0] would include
    // earlier cases.
    main_->moves.clear();
    backend_->monitorList[0].workPosition = c.workPos;
    backend_->monitorList[0].workSize = c.work;
    backend_->monitorList[0].scaleFactor = 3.0;  // never used: only the window's own factor counts
    main_->size = c.window;
    main_->scale = c.scale;
    main_->failSize = c.failSize;
    EXPECT_TRUE(place_main_window(*shell_).ok()) << c.name;
    ASSERT_EQ(main_->moves.size(), 1u) << c.name;
    auto p = std::get<LogicalPosition>(main_->moves[0]);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
  }
}

TEST_F(Hooks, UnreadableScaleCountsAsOneAndFailuresAreDropped) {
  main_->failScale = true;
  main_->size = {320, 320};
  EXPECT_TRUE(place_main_window(*shell_).ok());
  ASSERT_EQ(main_->moves.size(), 1u);
  EXPECT_EQ(std::get<LogicalPosition>(main_->moves[0]), (LogicalPosition{1584, 704}));
  main_->failMove = true;
  EXPECT_TRUE(place_main_window(*shell_).ok());
}

TEST_F(Hooks, NoMonitorOrNoMainWindowLeavesItWhereItIs) {
  main_->monitorIndex = std::nullopt;
  EXPECT_TRUE(place_main_window(*shell_).ok());
  // Restored so that the next call meets only the failing lookup.
  main_->monitorIndex = 0;
  main_->failMonitor = true;
  EXPECT_TRUE(place_main_window(*shell_).ok());
  EXPECT_TRUE(main_->moves.empty());
}

TEST_F(Hooks, CloseRequestsHideBothWindowsOtherEventsDoNothing) {
  HeadlessWindow* pref = backend_->find("preference");
  ASSERT_TRUE(pref->show().ok());
  for (HeadlessWindow* w : {main_, pref}) {
    ASSERT_TRUE(w->is_visible());
    ASSERT_TRUE(w->request_close().ok());
    EXPECT_FALSE(w->is_visible()) << w->label();
  }
  EXPECT_EQ(shell_->window_labels(), (std::vector<std::string>{"main", "preference"}));
  for (auto kind : {WindowEventKind::Focused, WindowEventKind::Moved, WindowEventKind::Resized}) {
    WindowEvent e(kind);
    // The close requests above left main hidden.
    ASSERT_TRUE(main_->show().ok());
    hide_on_close(*main_, e);
    EXPECT_TRUE(main_->is_visible());
    EXPECT_FALSE(e.close_prevented());
  }
  // A failed hide still keeps the window.
  main_->failHide = true;
  WindowEvent close(WindowEventKind::CloseRequested);
  hide_on_close(*main_, close);
  EXPECT_TRUE(close.close_prevented());
}

}  // namespace
}  // namespace purrbox
