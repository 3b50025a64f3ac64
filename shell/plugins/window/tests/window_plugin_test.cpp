/*
 * Sends window commands through the shell the way a page does and checks both the JSON answer and
 * the state of the fake windows behind it. Each fixture test gets a new shell on a headless
 * backend with two monitors, and keeps plain pointers to the windows "main" and "preference", so
 * that it can set a state before a call and read it afterwards. Most tests are tables of command,
 * arguments and expected outcome run by a single loop. The work area arithmetic is also tested
 * directly, with a frame given by hand.
 */
#include <gtest/gtest.h>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/window/window_plugin.h"
#include "src/lib/app.h"

namespace {

using purrbox::shell::HeadlessBackend;
using purrbox::shell::HeadlessWindow;
using purrbox::shell::Json;
using purrbox::shell::Monitor;

// What came back from one call: `value` is filled on success and `error` on refusal, while the
// other keeps its default.
struct Answer {
  bool ok = false;
  Json value;
  std::string error;
};

// The shell built here has the window plugin as its one builtin, so the commands run without any
// other plugin beside it.
class WindowPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // build() takes the backend over, so the plain pointer has to be taken before the move. It and
    // the two window pointers are borrowed: they are of use only while shell_ lives.
    auto backend = std::make_unique<HeadlessBackend>();
    backend_ = backend.get();
    // Lies at negative x, so that points and positions left of the origin are covered. Its work
    // area is 40 pixels lower than the monitor.
    Monitor left;
    left.name = "left";
    left.position = {-1920, 0};
    left.size = {1920, 1080};
    left.workPosition = {-1920, 0};
    left.workSize = {1920, 1040};
    Monitor right;
    // A monitor without a name has to be answered with a JSON null as its name. Its position stays
    // at the default, which the queries below expect as 0, 0.
    right.name = std::nullopt;
    right.size = {2560, 1440};
    right.workPosition = {0, 32};
    right.workSize = {2560, 1408};
    right.scaleFactor = 1.5;
    // The order counts: the tables below refer to the unnamed monitor as index 0 and to "left" as
    // index 1.
    backend_->monitorList = {right, left};
    backend_->cursor = {-5, 7};
    std::vector<std::unique_ptr<purrbox::shell::Plugin>> builtins;
    builtins.push_back(std::make_unique<purrbox::shell::WindowPlugin>());
    // The hide_on_close hook is what makes the "close" case end in a hidden window that still
    // exists.
    shell_ = purrbox::shell::ShellBuilder()
                 .builtins(std::move(builtins))
                 .on_window_event(purrbox::hide_on_close)
                 .build(purrbox::shell::testing::test_app_context(), std::move(backend));
    shell_->run();
    main_ = backend_->find("main");
    pref_ = backend_->find("preference");
  }

  // Adds the plugin prefix to `cmd` and returns the reply. The callback writes to the local `a` by
  // reference, so this works only for commands that answer before page_message returns, as the
  // handlers of this plugin do. The sender is "preference" by default, so a command that acted on
  // its sender instead of the window named by `label` would be noticed.
  Answer call(const std::string& cmd, Json args, const std::string& from = "preference") {
    Answer a;
    shell_->page_message(from, true, Json{{"cmd", "plugin:window|" + cmd}, {"args", std::move(args)}}.dump(),
                         purrbox::shell::Reply([&a](bool ok, std::string t) {
                           a.ok = ok;
                           // Only a success carries JSON; a refusal is plain text such as "window
                           // not found: cat", on which parse would throw.
                           if (ok) a.value = Json::parse(t);
                           else a.error = t;
                         }));
    return a;
  }

  HeadlessBackend* backend_ = nullptr;
  HeadlessWindow* main_ = nullptr;
  HeadlessWindow* pref_ = nullptr;
  std::unique_ptr<purrbox::shell::Shell> shell_;
};

// The two windows are given opposite focus, so the answer shows which one was asked. Inner and
// outer values are expected to be equal because the headless window has no frame.
TEST_F(WindowPluginTest, QueriesAnswerForTheNamedWindow) {
  main_->position = {100, -20};
  main_->size = {480, 480};
  main_->scale = 1.5;
  main_->focused = false;
  pref_->focused = true;
  // The fixture's unnamed monitor in its JSON form. It is expected twice below, as the monitor
  // "main" is on and as the primary one.
  const Json mainMonitor = {{"name", nullptr},
                            {"position", {{"x", 0}, {"y", 0}}},
                            {"size", {{"width", 2560}, {"height", 1440}}},
                            {"workArea", {{"position", {{"x", 0}, {"y", 32}}}, {"size", {{"width", 2560}, {"height", 1408}}}}},
                            {"scaleFactor", 1.5}};
  const struct {
    const char* cmd;
    Json answer;
  } cases[] = {
      {"outer_position", {{"x", 100}, {"y", -20}}},
      {"inner_position", {{"x", 100}, {"y", -20}}},
      {"outer_size", {{"width", 480}, {"height", 480}}},
      {"inner_size", {{"width", 480}, {"height", 480}}},
      {"scale_factor", 1.5},
      {"current_monitor", mainMonitor},
      {"primary_monitor", mainMonitor},
      {"cursor_position", {{"x", -5}, {"y", 7}}},
      {"is_focused", false},
      {"is_visible", true},
      {"is_decorated", false},
      {"is_resizable", false},
      {"is_maximizable", false},
      {"is_minimizable", true},
      {"is_closable", true},
      {"is_always_on_top", true},
      {"is_maximized", false},
      {"is_minimized", false},
      {"is_fullscreen", false},
      {"is_enabled", true},
      {"title", purrbox::shell::testing::kTestAppTitle},
      {"theme", "light"},
      {"activity_name", nullptr},
      {"scene_identifier", nullptr},
  };
  for (const auto& c : cases) {
    // The label goes along even for questions about monitors or the pointer, since those handlers
    // look the window up as well.
    Answer a = call(c.cmd, {{"label", "main"}});
    ASSERT_TRUE(a.ok) << c.cmd << ": " << a.error;
    EXPECT_EQ(a.value, c.answer) << c.cmd;
  }
  EXPECT_EQ(call("get_all_windows", Json::object()).value, Json({"main", "preference"}));
  EXPECT_EQ(call("available_monitors", {{"label", "main"}}).value.size(), 2u);
  EXPECT_EQ(call("is_focused", {{"label", "preference"}}).value, true);
}

// The left and top edges belong to a monitor, the right and bottom ones do not: x = 2559 is still
// inside the unnamed one and 2560 is outside, -1920 is inside "left" and -1921 is not. The point
// is compared unrounded, so y = 1439.9 still lies within a height of 1440.
TEST_F(WindowPluginTest, MonitorFromPoint) {
  const struct {
    double x, y;
    // A null here is a monitor that was found but has no name, so a miss needs a word of its own.
    Json name;  // "none" for no monitor
  } cases[] = {{0, 0, nullptr},      {2559, 1439, nullptr}, {2560, 0, "none"}, {-1, 500, "left"},
               {-1920, 0, "left"},   {-1921, 0, "none"},    {10, -1, "none"},  {100.5, 1439.9, nullptr}};
  for (const auto& c : cases) {
    Answer a = call("monitor_from_point", {{"label", "main"}, {"x", c.x}, {"y", c.y}});
    ASSERT_TRUE(a.ok) << a.error;
    // On a hit, the "?" default stands in for an absent key, so an answer without `name` fails
    // even where a null name is expected.
    if (c.name == "none") EXPECT_TRUE(a.value.is_null()) << c.x << "," << c.y;
    else EXPECT_EQ(a.value.value("name", Json("?")), c.name) << c.x << "," << c.y;
  }
}

// Logical values are multiplied by the window's scale and physical ones are taken as they are. At
// 1.5 a width of 320 becomes 480, and an x of 10.5 becomes 15.75, which is rounded to 16.
TEST_F(WindowPluginTest, SizesAndPositionsInEitherUnit) {
  main_->scale = 1.5;
  const struct {
    const char* cmd;
    Json value;
    std::pair<long, long> want;
  } cases[] = {
      {"set_size", {{"Logical", {{"width", 320}, {"height", 320}}}}, {480, 480}},
      {"set_size", {{"Physical", {{"width", 300}, {"height", 301}}}}, {300, 301}},
      {"set_position", {{"Logical", {{"x", 10.5}, {"y", -4}}}}, {16, -6}},
      {"set_position", {{"Physical", {{"x", -7}, {"y", 9}}}}, {-7, 9}},
  };
  for (const auto& c : cases) {
    // Sent by "preference", acting on "main".
    Answer a = call(c.cmd, {{"label", "main"}, {"value", c.value}});
    ASSERT_TRUE(a.ok) << c.cmd << ": " << a.error;
    // Made a std::string so that the text is compared; == on two char pointers would compare
    // addresses.
    if (std::string(c.cmd) == "set_size") {
      EXPECT_EQ(main_->size.width, c.want.first) << c.value;
      EXPECT_EQ(main_->size.height, c.want.second) << c.value;
    } else {
      EXPECT_EQ(main_->position.x, c.want.first) << c.value;
      EXPECT_EQ(main_->position.y, c.want.second) << c.value;
    }
  }
  // The sender keeps its own width: none of the sizes meant for "main" reached it.
  EXPECT_EQ(pref_->size.width, 860u);
}

// A page may ask for any size up to a million pixels; the window takes no more than its
// monitor's work area holds (the engine's web process ends on a surface of GTK's largest size).
TEST_F(WindowPluginTest, SizesAreLoweredToTheWorkAreaOfTheWindowsMonitor) {
  // Far above either work area, yet to be accepted and lowered, not refused.
  const Json huge = {{"Logical", {{"width", 40000}, {"height", 40000}}}};
  // For "main" the limit of 2560 x 1408 is first turned into logical units, 2560 / 1.5 = 1706.67,
  // and the window's scale brings it back to 2560. Each side is lowered by itself, so 300 x 90000
  // keeps its width of 300. A size within the limit is only scaled: 640 * 1.5 = 960.
  const struct {
    const char* name;
    const char* label;
    Json value;
    std::optional<std::size_t> monitor;  // index into the fixture's monitors; nullopt: none
    // A monitor that cannot be read must not make the command fail; the window then gets the same
    // limit of 8192 a side as one without a monitor.
    bool monitorFails;
    std::pair<long, long> want;  // physical
  } cases[] = {
      {"logical, at scale 1.5", "main", huge, 0, false, {2560, 1408}},
      {"logical, at scale 1", "preference", huge, 1, false, {1920, 1040}},
      {"physical, one side", "main", {{"Physical", {{"width", 300}, {"height", 90000}}}}, 0, false, {300, 1408}},
      {"the whole work area", "preference", {{"Logical", {{"width", 1920}, {"height", 1040}}}}, 1, false, {1920, 1040}},
      {"within it", "main", {{"Logical", {{"width", 640}, {"height", 640}}}}, 0, false, {960, 960}},
      {"no monitor", "preference", huge, std::nullopt, false, {8192, 8192}},
      {"the monitor unreadable", "preference", huge, 1, true, {8192, 8192}},
  };
  // Only "main" is scaled; the cases for "preference" count on a scale of 1.
  main_->scale = 1.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWindow* w = std::string(c.label) == "main" ? main_ : pref_;
    // Both monitor settings are written in every round, so no case inherits them from the one
    // before.
    w->monitorIndex = c.monitor;
    w->failMonitor = c.monitorFails;
    Answer a = call("set_size", {{"label", c.label}, {"value", c.value}});
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, Json(nullptr));
    EXPECT_EQ(w->size.width, c.want.first);
    EXPECT_EQ(w->size.height, c.want.second);
  }
}

// A framed window's borders come out of the work area too.
TEST(FitWorkArea, TheFrameTakesItsShare) {
  using purrbox::shell::fit_work_area;
  using purrbox::shell::LogicalSize;
  using purrbox::shell::PhysicalSize;
  Monitor m;
  m.workSize = {1280, 800};
  // Two pixels of width and 25 of height go to the borders, which leaves 1280 - 2 = 1278 by 800 -
  // 25 = 775 for the inside.
  const PhysicalSize frame{2, 25};
  EXPECT_EQ(std::get<PhysicalSize>(fit_work_area(PhysicalSize{40000, 40000}, m, 1, frame)), (PhysicalSize{1278, 775}));
  EXPECT_EQ(std::get<PhysicalSize>(fit_work_area(PhysicalSize{900, 640}, m, 1, frame)), (PhysicalSize{900, 640}));
  // At scale 2 the same room is 1278 / 2 = 639 by 775 / 2 = 387.5 logical units; the fraction is
  // kept.
  EXPECT_EQ(std::get<LogicalSize>(fit_work_area(LogicalSize{40000, 40000}, m, 2, frame)), (LogicalSize{639, 387.5}));
  // A frame as large as the work area leaves a pixel.
  EXPECT_EQ(std::get<PhysicalSize>(fit_work_area(PhysicalSize{500, 500}, m, 1, {1280, 900})), (PhysicalSize{1, 1}));
}

// The cases share one window and build on each other, so their order matters: "hide" comes before
// "show" to give it something to change, and "close" needs the window visible again to prove that
// it hides.
TEST_F(WindowPluginTest, FlagsAndActions) {
  struct Case {
    const char* cmd;
    Json value;  // null: no value
    // Points to the field of the fake window that the command should have changed; the loop reads
    // it from main_.
    bool HeadlessWindow::*field;
    bool want;
  };
  const Case cases[] = {
      {"set_always_on_top", false, &HeadlessWindow::alwaysOnTop, false},
      {"set_always_on_top", true, &HeadlessWindow::alwaysOnTop, true},
      {"set_ignore_cursor_events", true, &HeadlessWindow::ignoreCursor, true},
      {"set_ignore_cursor_events", false, &HeadlessWindow::ignoreCursor, false},
      {"set_skip_taskbar", false, &HeadlessWindow::skipTaskbar, false},
      {"hide", nullptr, &HeadlessWindow::visible, false},
      {"show", nullptr, &HeadlessWindow::visible, true},
      {"set_focus", nullptr, &HeadlessWindow::focused, true},
      {"minimize", nullptr, &HeadlessWindow::minimized, true},
      // Closing goes through the window-event hook, which hides.
      {"close", nullptr, &HeadlessWindow::visible, false},
  };
  for (const Case& c : cases) {
    Json args{{"label", "main"}};
    if (!c.value.is_null()) args["value"] = c.value;
    Answer a = call(c.cmd, args);
    ASSERT_TRUE(a.ok) << c.cmd << ": " << a.error;
    EXPECT_EQ(main_->*c.field, c.want) << c.cmd << " " << c.value;
  }
  EXPECT_NE(shell_->window("main"), nullptr) << "close must not destroy the window";
  // All commands were sent by "preference", whose own flags must still be off.
  EXPECT_TRUE(pref_->alwaysOnTop == false && pref_->ignoreCursor == false);
}

// Covers refusals from each stage: finding the window, reading the arguments, parsing their shape,
// and what the window itself permits.
TEST_F(WindowPluginTest, RefusalsLeaveTheWindowAsItWas) {
  const struct {
    const char* cmd;
    Json args;
    const char* error;
  } cases[] = {
      {"show", {{"label", "cat"}}, "window not found: cat"},
      {"is_visible", Json::object(), "invalid args `label`"},
      {"set_size", {{"label", "main"}, {"value", {{"width", 1}, {"height", 1}}}}, "invalid args `value` for command `set_size`"},
      {"set_size", {{"label", "main"}, {"value", {{"Logical", {{"width", -1}, {"height", 1}}}}}}, "size out of range"},
      {"set_position", {{"label", "main"}, {"value", {{"Physical", {{"x", "1"}, {"y", 1}}}}}}, "invalid args `value`"},
      {"set_size", {{"label", "main"}},
       "invalid args `value` for command `set_size`: command set_size missing required key value"},
      {"set_position", {{"label", "main"}},
       "invalid args `value` for command `set_position`: command set_position missing required key value"},
      {"set_always_on_top", {{"label", "main"}, {"value", "yes"}}, "invalid args `value`"},
      {"set_ignore_cursor_events", {{"label", "main"}}, "invalid args `value`"},
      {"monitor_from_point", {{"label", "main"}, {"x", 1}}, "invalid args `y`"},
      // "main" can be neither maximized nor resized by the user.
      {"internal_toggle_maximize", {{"label", "main"}}, "window main cannot be maximized"},
      {"start_resize_dragging", {{"label", "main"}, {"value", "East"}}, "window main is not resizable"},
      {"start_resize_dragging", {{"label", "preference"}, {"value", "Up"}}, "unknown resize direction"},
  };
  for (const auto& c : cases) {
    Answer a = call(c.cmd, c.args);
    EXPECT_FALSE(a.ok) << c.cmd << " " << c.args;
    // Looks for a part of the text, so the table can give just the piece that matters.
    EXPECT_NE(a.error.find(c.error), std::string::npos) << c.cmd << " " << c.args << " -> " << a.error;
    // The argument is named once, however the error came about.
    EXPECT_EQ(a.error.find("invalid args", 1), std::string::npos) << a.error;
  }
  // These are the values "main" had before the loop, so none of the refused commands left a trace.
  EXPECT_FALSE(main_->maximized);
  EXPECT_EQ(main_->size.width, 320u);
  EXPECT_TRUE(main_->alwaysOnTop);
  // The same two commands succeed on "preference", which shows that "main" was refused for its own
  // settings and not because the commands always fail.
  EXPECT_TRUE(call("internal_toggle_maximize", {{"label", "preference"}}).ok);
  EXPECT_TRUE(pref_->maximized);
  EXPECT_TRUE(call("start_resize_dragging", {{"label", "preference"}, {"value", "SouthWest"}}).ok);
}

}  // namespace
