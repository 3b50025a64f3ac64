// The window commands in the real shell, sent from a page through the bridge, checked against what
// the X server and the window manager show.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <array>
#include <cstdio>

#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

// run() puts this in front of every script it sends. settle turns a rejected promise into plain
// data, so a refused command comes back as {err: text} for the test to compare instead of failing
// the whole script.
const char* kHelpers = R"JS(
  const shell = window.__PURRBOX_SHELL__;
  const w = (cmd, args) => shell.invoke('plugin:window|' + cmd, args);
  const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e.message) }));
)JS";

// Collects what the command writes to standard output. A command that cannot be started gives an
// empty string and the exit status is dropped, so callers judge by the text alone.
std::string output_of(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    ::pclose(p);
  }
  return out;
}

// _NET_WM_STATE as xprop prints it.
std::string wm_state(unsigned long xid) { return output_of("xprop -id " + std::to_string(xid) + " _NET_WM_STATE"); }

// std::system waits for xdotool to finish, so the input has been sent when this returns. A failed
// ASSERT returns from this helper only; the calling test is marked as failed but runs on.
void xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

// Input rectangles of a window and of its top-level ancestor, for the failure message.
std::string input_shapes(Display* d, unsigned long xid) {
  // n starts at -1 so that a query that yields no count reads differently from a real 0, which is
  // a shape that takes no input at all.
  auto count = [&](::Window w) {
    int n = -1, order = 0;
    XRectangle* r = XShapeGetRectangles(d, w, ShapeInput, &n, &order);
    if (r) XFree(r);
    return n;
  };
  ::Window root = 0, parent = xid, top = xid, *kids = nullptr;
  unsigned nk = 0;
  // Climbs until the parent is the root window. top then holds the last window below the root: the
  // window manager's frame if the client was reparented, or the client itself if not. Xlib
  // allocates the child list on each query, so it is freed at each step although only the parent
  // is wanted.
  while (parent != DefaultRootWindow(d)) {
    top = parent;
    if (!XQueryTree(d, top, &root, &parent, &kids, &nk)) break;
    if (kids) XFree(kids);
  }
  return "client " + std::to_string(count(xid)) + " rects, frame " + std::to_string(count(top)) + " rects";
}

// A dock along the bottom edge that reserves `height` pixels: the window manager takes it out of
// the work area, as a taskbar does.
class BottomDock {
 public:
  // The type and the reserved space are set before XMapWindow, so that the window manager finds
  // them when it first handles the dock. XSync makes the X server process the requests before the
  // constructor returns, but the window manager reacts later, so a test has to poll for the new
  // work area.
  explicit BottomDock(long height) : d_(XOpenDisplay(nullptr)) {
    int sw = DisplayWidth(d_, 0), sh = DisplayHeight(d_, 0);
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, static_cast<int>(sh - height), static_cast<unsigned>(sw),
                               static_cast<unsigned>(height), 0, 0, 0);
    Atom type = XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), dock = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    // Xlib takes properties of format 32 as arrays of long, even where long has 64 bits. That is
    // why an Atom and the long arrays below can be passed directly, and why int arrays could not.
    XChangeProperty(d_, win_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // The order is left, right, top, bottom, then a start and end pair for each edge in the same
    // order. The bottom depth is therefore at index 3 and its span at 10 and 11: on a screen 1280
    // wide, from 0 to 1279.
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, sw - 1};
    XChangeProperty(d_, win_, XInternAtom(d_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 12);
    // The older property has the four depths without spans, for a window manager that does not
    // read the partial one.
    long simple[4] = {0, 0, 0, height};
    XChangeProperty(d_, win_, XInternAtom(d_, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(simple), 4);
    XMapWindow(d_, win_);
    XSync(d_, False);
  }
  // XDestroyWindow is only queued on the connection. XCloseDisplay sends what is queued before it
  // closes, so the order matters and the reservation ends with this object.
  ~BottomDock() {
    XDestroyWindow(d_, win_);
    XCloseDisplay(d_);
  }

 private:
  Display* d_;
  ::Window win_;
};

// Each test gets its own fixture and so its own app process, which lets a test leave windows
// moved, hidden or resized. Most tests send a command from one page through invoke(), then poll
// the X side through app_ until the effect shows, because a command can answer before the window
// manager has acted.
class WindowCommands : public ::testing::Test {
 protected:
  // GTEST_SKIP and the ASSERTs return from this function only. That is enough as long as SetUp
  // does nothing after calling it, since gtest does not run the test body after a skip or a fatal
  // failure in SetUp. env reaches the process at launch, which is how the scaled fixture sets its
  // scale.
  void start(const std::map<std::string, std::string>& env = {}) {
    if (!have_display()) GTEST_SKIP() << "needs the test display (scripts/with-display.sh)";
    app_ = std::make_unique<RunningApp>(PURRBOX_EXE, std::vector<std::string>{}, env);
    ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
    // Let the cat page mount, apply its stored settings and place itself before the test moves
    // things; its own window commands would otherwise race the test's.
    auto placed = app_->wait_window("main", [](const json& w) { return w.value("mapped", false); });
    ASSERT_TRUE(placed.value("mapped", false));
    bool mounted = false;
    // Up to 150 tries 100 ms apart, so at least 15 seconds before giving up. An answer without a
    // value counts as not mounted yet and is tried again.
    for (int i = 0; i < 150 && !mounted; ++i) {
      mounted = app_->eval("main", "return !!document.querySelector('[data-testid=desktop-cat-page]')").value("value", false);
      if (!mounted) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(mounted) << "the cat page did not mount";
    // The element above proves that the page has mounted, not that it has finished placing its
    // window. There is no signal to wait for here, so a fixed pause covers the rest.
    std::this_thread::sleep_for(1500ms);
  }
  void SetUp() override { start(); }

  // Runs a script in a page; fails the test when the script itself failed.
  json run(const std::string& label, const std::string& body) {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failure the caller still gets a value, null if the script gave none, and runs on.
    json r = app_->eval(label, std::string(kHelpers) + body);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  // A command's answer ({ok: value} or {err: text}) from a page.
  json invoke(const std::string& from, const std::string& cmd, const json& args) {
    // The arguments are dumped as JSON, which is also a valid JavaScript literal, while cmd goes
    // between the quotes unescaped. A refusal is caught by settle and so does not trip the check
    // in run(). A command without a result answers {ok: null}, which the tests compare with
    // nullptr.
    return run(from, "return await settle(w('" + cmd + "', " + args.dump() + "))");
  }
  // Gives 0 when the window has no X id to report.
  unsigned long xid(const std::string& label) { return app_->window(label).value("xid", 0ul); }

  std::unique_ptr<RunningApp> app_;
};

TEST_F(WindowCommands, SizeAndPositionInBothUnits) {
  // from is the page that sends the command and label the window it acts on, so a window is driven
  // both by its own page and by the other one. The scale is 1 here, so logical and physical values
  // agree apart from rounding to the nearest pixel: 300.4 becomes 300 and 200.6 becomes 201. The
  // order matters, because the reads after the loop rely on the last size of 320 x 320.
  struct Case {
    const char* from;
    const char* label;
    const char* cmd;
    json value;
    const char* field1;
    const char* field2;
    long want1, want2;
  };
  // "main" is not user-resizable; the page must still be able to size it, up and down.
  const Case cases[] = {
      {"main", "main", "set_size", {{"Logical", {{"width", 480}, {"height", 480}}}}, "width", "height", 480, 480},
      {"preference", "main", "set_size", {{"Logical", {{"width", 160}, {"height", 160}}}}, "width", "height", 160, 160},
      {"main", "main", "set_size", {{"Physical", {{"width", 250}, {"height", 250}}}}, "width", "height", 250, 250},
      {"main", "main", "set_size", {{"Logical", {{"width", 320}, {"height", 320}}}}, "width", "height", 320, 320},
      {"preference", "main", "set_position", {{"Physical", {{"x", 100}, {"y", 120}}}}, "x", "y", 100, 120},
      {"main", "main", "set_position", {{"Logical", {{"x", 300.4}, {"y", 200.6}}}}, "x", "y", 300, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.cmd + " " + c.label + " " + c.value.dump());
    ASSERT_EQ(invoke(c.from, c.cmd, {{"label", c.label}, {"value", c.value}}), (json{{"ok", nullptr}}));
    // The default of -1 cannot equal a wanted value, so a missing field never ends the wait as a
    // match. The fields are checked again below, so that a wait that ended without a match fails
    // with the actual numbers.
    json x = app_->wait_window(c.label, [&](const json& w) {
      return w.value(c.field1, -1L) == c.want1 && w.value(c.field2, -1L) == c.want2;
    });
    EXPECT_EQ(x.value(c.field1, -1L), c.want1);
    EXPECT_EQ(x.value(c.field2, -1L), c.want2);
  }
  // Reads are physical pixels and agree with the X server.
  json x = app_->window("main");
  EXPECT_EQ(invoke("preference", "outer_position", {{"label", "main"}}),
            (json{{"ok", {{"x", x["x"]}, {"y", x["y"]}}}}));
  EXPECT_EQ(invoke("preference", "outer_size", {{"label", "main"}}),
            (json{{"ok", {{"width", x["width"]}, {"height", x["height"]}}}}));
  EXPECT_EQ(invoke("main", "inner_size", {{"label", "main"}}), (json{{"ok", {{"width", 320}, {"height", 320}}}}));
  EXPECT_EQ(invoke("main", "scale_factor", {{"label", "main"}}), (json{{"ok", 1}}));
  EXPECT_EQ(invoke("main", "is_resizable", {{"label", "main"}}), (json{{"ok", false}}));

  // A hidden window takes the size now and shows with it.
  ASSERT_EQ(invoke("main", "set_size", {{"label", "preference"}, {"value", {{"Logical", {{"width", 900}, {"height", 640}}}}}}),
            (json{{"ok", nullptr}}));
  // Read before the window is shown, so the new size must already be known to the shell while the
  // window is hidden.
  EXPECT_EQ(invoke("main", "inner_size", {{"label", "preference"}}), (json{{"ok", {{"width", 900}, {"height", 640}}}}));
  ASSERT_EQ(invoke("main", "show", {{"label", "preference"}}), (json{{"ok", nullptr}}));
  x = app_->wait_window("preference", [](const json& w) { return w.value("mapped", false) && w.value("width", 0) == 900; });
  EXPECT_EQ(x.value("width", 0), 900);
  EXPECT_EQ(x.value("height", 0), 640);
  // A framed window: the outer position is the frame's, where set_position puts it.
  ASSERT_EQ(invoke("main", "set_position", {{"label", "preference"}, {"value", {{"Physical", {{"x", 150}, {"y", 100}}}}}}),
            (json{{"ok", nullptr}}));
  json outer;
  // outer starts as null, so at least one read is made. The window manager moves the frame after
  // the command has answered; 40 tries at 50 ms give it about two seconds.
  for (int i = 0; i < 40 && outer != json{{"ok", {{"x", 150}, {"y", 100}}}}; ++i) {
    std::this_thread::sleep_for(50ms);
    outer = invoke("main", "outer_position", {{"label", "preference"}});
  }
  EXPECT_EQ(outer, (json{{"ok", {{"x", 150}, {"y", 100}}}}));
  x = app_->window("preference");
  auto frame = x.value("frameExtents", json::array());
  ASSERT_EQ(frame.size(), 4u);
  // The extents are ordered left, right, top, bottom, so index 0 shifts x and index 2 shifts y.
  // With a left border of 1 and a title bar of 20, a frame at 150, 100 would put the content at
  // 151, 120.
  EXPECT_EQ(invoke("main", "inner_position", {{"label", "preference"}}),
            (json{{"ok", {{"x", 150 + frame[0].get<int>()}, {"y", 100 + frame[2].get<int>()}}}}));
  EXPECT_EQ(x.value("x", 0), 150 + frame[0].get<int>());
  // Not below its minimum of 720 x 520.
  ASSERT_EQ(invoke("main", "set_size", {{"label", "preference"}, {"value", {{"Logical", {{"width", 300}, {"height", 300}}}}}}),
            (json{{"ok", nullptr}}));
  // The request of 300 x 300 is answered with ok and raised to the minimum on both axes, not
  // refused.
  x = app_->wait_window("preference", [](const json& w) { return w.value("width", 0) == 720; });
  EXPECT_EQ(x.value("width", 0), 720);
  EXPECT_EQ(x.value("height", 0), 520);
}

// A page may ask for sizes up to a million pixels. A window of GTK's largest size (32767 a side)
// ended the web process that both windows share, and again at each reload into that size, until
// no page was left. The window takes at most the work area, and both pages live on.
TEST_F(WindowCommands, AnOversizedWindowTakesTheWorkAreaAndBothPagesLiveOn) {
  XView xv;
  // The four values are x, y, width and height, so wa[2] and wa[3] are the size that the window is
  // compared with.
  const auto wa = xv.workarea();
  // A property set on window lives only as long as the loaded document. A reload would make a new
  // window object without it, which the loop after the resizes would notice.
  for (const char* label : {"main", "preference"}) run(label, "window.__beforeResize = true; return true;");
  const json huge = {{"Logical", {{"width", 40000}, {"height", 40000}}}};
  for (const char* label : {"preference", "main"}) {
    SCOPED_TRACE(label);
    ASSERT_EQ(invoke("main", "show", {{"label", label}}), (json{{"ok", nullptr}}));
    ASSERT_TRUE(app_->wait_window(label, [](const json& x) { return x.value("mapped", false); }).value("mapped", false));
    ASSERT_EQ(invoke("main", "set_size", {{"label", label}, {"value", huge}}), (json{{"ok", nullptr}}));
    // The window, its frame included (the window manager fits a framed one to the screen), fills
    // the work area.
    auto outer = [](const json& x) {
      // A window that reports no extents counts as having no frame, so its outer size is its own
      // size. With extents of 1, 1, 20, 1 a client of 1278 x 779 counts as 1280 x 800.
      const json f = x.value("frameExtents", json::array());
      const int l = f.size() == 4 ? f[0].get<int>() : 0, r = f.size() == 4 ? f[1].get<int>() : 0;
      const int t = f.size() == 4 ? f[2].get<int>() : 0, b = f.size() == 4 ? f[3].get<int>() : 0;
      return std::pair<long, long>{x.value("width", 0) + l + r, x.value("height", 0) + t + b};
    };
    json w = app_->wait_window(label, [&](const json& x) {
      return x.value("mapped", false) && outer(x) == std::pair<long, long>{wa[2], wa[3]};
    }, 10s);
    EXPECT_EQ(outer(w), (std::pair<long, long>{wa[2], wa[3]})) << w.dump();
    // A second reading of the size, from xwininfo, guards against trusting one source. The page's
    // innerWidth and innerHeight are then held against the same numbers, which works because one
    // CSS pixel is one physical pixel at this fixture's scale of 1.
    const std::vector<int> g = xwininfo_geometry(w.value("xid", 0ul));
    ASSERT_EQ(g.size(), 4u) << w.dump();
    EXPECT_EQ(g[2], w.value("width", 0));
    EXPECT_EQ(g[3], w.value("height", 0));
    // Its page has drawn at that size (the engine's surface is made for it by then).
    EXPECT_TRUE(app_->wait_true(label, R"JS(
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return window.innerWidth === )JS" + std::to_string(g[2]) + " && window.innerHeight === " + std::to_string(g[3]),
                                10s))
        << app_->stderr_text();
  }
  // Neither page was loaded again, and both still answer.
  for (const char* label : {"main", "preference"})
    EXPECT_EQ(app_->eval(label, "return window.__beforeResize === true").value("value", json()), json(true)) << label;
  EXPECT_EQ(app_->stderr_text().find("web process of window"), std::string::npos) << app_->stderr_text();
  // The commands above were sent from "main". Sending this one from "preference" shows that the
  // other page can still reach the shell after its window was at full size.
  EXPECT_EQ(invoke("preference", "set_size", {{"label", "main"}, {"value", {{"Logical", {{"width", 320}, {"height", 320}}}}}}),
            (json{{"ok", nullptr}}));
}

TEST_F(WindowCommands, KeepAboveAndSkipTaskbarReachTheWindowManager) {
  // Each setting is turned off before it is turned on, so the second step has a change to show
  // whatever the window started with. Each pair ends on true, which the is_always_on_top check
  // after the loop depends on.
  const struct {
    const char* cmd;
    bool value;
    const char* atom;
  } cases[] = {
      {"set_always_on_top", false, "_NET_WM_STATE_ABOVE"},
      {"set_always_on_top", true, "_NET_WM_STATE_ABOVE"},
      {"set_skip_taskbar", false, "_NET_WM_STATE_SKIP_TASKBAR"},
      {"set_skip_taskbar", true, "_NET_WM_STATE_SKIP_TASKBAR"},
  };
  for (const char* label : {"main", "preference"}) {
    // Only "preference" needs showing; start() has already waited for "main" to be mapped.
    if (std::string(label) == "preference") {
      ASSERT_EQ(invoke("main", "show", {{"label", "preference"}}), (json{{"ok", nullptr}}));
    }
    app_->wait_window(label, [](const json& w) { return w.value("mapped", false); });
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(label) + " " + c.cmd + " " + (c.value ? "true" : "false"));
      ASSERT_EQ(invoke("preference", c.cmd, {{"label", label}, {"value", c.value}}), (json{{"ok", nullptr}}));
      std::string state;
      for (int i = 0; i < 40; ++i) {
        // The state is read afresh on every try, as the window manager updates the property after
        // the command has answered. The search is for the full atom name, which the property's own
        // name in the xprop output cannot match.
        state = wm_state(xid(label));
        if ((state.find(c.atom) != std::string::npos) == c.value) break;
        std::this_thread::sleep_for(50ms);
      }
      EXPECT_EQ(state.find(c.atom) != std::string::npos, c.value) << state;
    }
    EXPECT_EQ(invoke("main", "is_always_on_top", {{"label", label}}), (json{{"ok", true}}));
  }
}

TEST_F(WindowCommands, HideShowAndCloseOnlyHides) {
  for (const char* label : {"main", "preference"}) {
    SCOPED_TRACE(label);
    // The show after close proves that the window was kept and not destroyed. Ending on show
    // leaves both windows on screen for the checks after the loop.
    const struct {
      const char* cmd;
      bool mapped;
    } steps[] = {{"show", true}, {"hide", false}, {"show", true}, {"close", false}, {"show", true}};
    for (const auto& s : steps) {
      ASSERT_EQ(invoke("main", s.cmd, {{"label", label}}), (json{{"ok", nullptr}})) << s.cmd;
      // The default is the opposite of the wanted state, so a window that reports no mapped field
      // cannot pass as shown or as hidden.
      json x = app_->wait_window(label, [&](const json& w) { return w.value("mapped", !s.mapped) == s.mapped; });
      EXPECT_EQ(x.value("mapped", !s.mapped), s.mapped) << s.cmd;
      EXPECT_EQ(invoke("preference", "is_visible", {{"label", label}}), (json{{"ok", s.mapped}})) << s.cmd;
    }
  }
  EXPECT_TRUE(app_->alive());
  // Both labels must still be listed after each window has been closed once.
  EXPECT_EQ(app_->labels(), (std::vector<std::string>{"main", "preference"}));
  // The page kept running while hidden: no reload.
  EXPECT_EQ(run("main", "window.__kept = 7; return 1"), 1);
  ASSERT_EQ(invoke("preference", "hide", {{"label", "main"}}), (json{{"ok", nullptr}}));
  ASSERT_EQ(invoke("preference", "show", {{"label", "main"}}), (json{{"ok", nullptr}}));
  EXPECT_EQ(run("main", "return window.__kept"), 7);
}

TEST_F(WindowCommands, IgnoringCursorEventsLetsClicksThrough) {
  // Park "main" where the test knows it and put a window of our own right under it.
  ASSERT_EQ(invoke("main", "set_position", {{"label", "main"}, {"value", {{"Physical", {{"x", 200}, {"y", 150}}}}}}),
            (json{{"ok", nullptr}}));
  app_->wait_window("main", [](const json& w) { return w.value("x", 0) == 200 && w.value("y", 0) == 150; });
  // The target covers the same 320 x 320 area as "main", so a press at 360, 310, the centre of
  // both (200 + 160, 150 + 160), can land in either. The listener added below runs in the capture
  // phase on window, so it counts a press before handlers deeper in the page can stop it.
  ClickTarget below(200, 150, 320, 320);
  run("main", "window.__downs = 0; window.addEventListener('mousedown', () => window.__downs++, true); return 1");
  // Running totals, not counts per round. The four rounds expect 1, 1, 2, 2 presses below and 0,
  // 1, 1, 2 in the page, so a press that goes to the wrong window upsets both.
  int pagePresses = 0, belowPresses = 0;
  for (bool ignore : {true, false, true, false}) {
    SCOPED_TRACE(ignore ? "ignoring" : "taking input");
    // Back over our window, should the cat page have placed itself meanwhile.
    ASSERT_EQ(invoke("main", "set_position", {{"label", "main"}, {"value", {{"Physical", {{"x", 200}, {"y", 150}}}}}}),
              (json{{"ok", nullptr}}));
    json at = app_->wait_window("main", [](const json& w) { return w.value("x", 0) == 200 && w.value("y", 0) == 150; });
    ASSERT_EQ(at.value("x", 0), 200) << at;
    ASSERT_EQ(invoke("preference", "set_ignore_cursor_events", {{"label", "main"}, {"value", ignore}}),
              (json{{"ok", nullptr}}));
    // The window manager copies the shape onto its frame in its own time.
    bool through = !ignore;
    // through starts as the opposite of the goal, so the screen is probed at least once. A click
    // sent before the shape has arrived would land in the wrong window and spoil the totals, so
    // the test waits for up to 60 probes and stops if the shape never comes.
    for (int i = 0; i < 60 && through != ignore; ++i) {
      std::this_thread::sleep_for(50ms);
      through = below.hit_at(360, 310);
    }
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(through, ignore) << "the input shape never reached the screen: " << input_shapes(below.display(), xid("main"));
    xdotool("mousemove 360 310 click 1");
    (ignore ? belowPresses : pagePresses)++;
    // Waits for both totals, since the press reaches the target and the page by separate routes
    // and either may be late.
    for (int i = 0; i < 40 && (below.presses() != belowPresses || run("main", "return window.__downs") != pagePresses); ++i)
      std::this_thread::sleep_for(50ms);
    EXPECT_EQ(below.presses(), belowPresses);
    EXPECT_EQ(run("main", "return window.__downs"), pagePresses);
  }
}

TEST_F(WindowCommands, HiddenWindowTakesTheInputShapeWhenShown) {
  // "preference" starts hidden; the setting made now must hold once it is on screen.
  ASSERT_EQ(invoke("main", "set_ignore_cursor_events", {{"label", "preference"}, {"value", true}}), (json{{"ok", nullptr}}));
  ASSERT_EQ(invoke("main", "set_position", {{"label", "preference"}, {"value", {{"Physical", {{"x", 10}, {"y", 10}}}}}}),
            (json{{"ok", nullptr}}));
  ASSERT_EQ(invoke("main", "hide", {{"label", "main"}}), (json{{"ok", nullptr}}));
  // Covers the whole 1280 x 800 screen, so a click that passes through "preference" lands here
  // wherever the window manager put it. "main" was hidden first so that it cannot take the click
  // instead.
  ClickTarget below(0, 0, 1280, 800);
  ASSERT_EQ(invoke("main", "show", {{"label", "preference"}}), (json{{"ok", nullptr}}));
  json x = app_->wait_window("preference", [](const json& w) { return w.value("mapped", false); });
  ASSERT_TRUE(x.value("mapped", false));
  std::this_thread::sleep_for(300ms);
  run("preference", "window.__downs = 0; window.addEventListener('mousedown', () => window.__downs++, true); return 1");
  // The centre of the content area, well away from the frame, whose own input does not matter
  // here.
  int cx = x.value("x", 0) + x.value("width", 0) / 2, cy = x.value("y", 0) + x.value("height", 0) / 2;
  xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  // Only the press below can be waited for; the page is expected to get none. Once it has arrived
  // here, the zero count in the page means that the click was let through.
  for (int i = 0; i < 40 && below.presses() == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(below.presses(), 1);
  EXPECT_EQ(run("preference", "return window.__downs"), 0);
}

TEST_F(WindowCommands, MonitorsWithTheRealWorkAreaAndTheCursor) {
  BottomDock dock(40);
  XView x;
  std::vector<long> area;
  // The window manager publishes the new work area some time after the dock is mapped. The size is
  // tested first because area[3] may only be read when all four values are there. The goal is 800
  // - 40 = 760.
  for (int i = 0; i < 60; ++i) {
    area = x.workarea();
    if (area.size() == 4 && area[3] == 760) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(area, (std::vector<long>{0, 0, 1280, 760})) << "the window manager did not take the dock's strut";
  // A refused command has no ok field and gives null here, which the is_object check stops before
  // the fields are read. With a single screen, the same object must then come back from the
  // primary, list and point queries below.
  json monitor = invoke("preference", "current_monitor", {{"label", "main"}}).value("ok", json());
  ASSERT_TRUE(monitor.is_object()) << monitor;
  EXPECT_EQ(monitor["size"], (json{{"width", 1280}, {"height", 800}}));
  EXPECT_EQ(monitor["position"], (json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(monitor["workArea"], (json{{"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1280}, {"height", 760}}}}));
  EXPECT_EQ(monitor["scaleFactor"], 1);
  EXPECT_EQ(invoke("main", "primary_monitor", {{"label", "main"}}), (json{{"ok", monitor}}));
  EXPECT_EQ(invoke("main", "available_monitors", {{"label", "main"}}), (json{{"ok", {monitor}}}));
  // On a 1280 x 800 screen 1279, 799 is the last pixel inside. The next query uses x = 1280, one
  // past the right edge, and must find no monitor instead of the nearest one.
  EXPECT_EQ(invoke("main", "monitor_from_point", {{"label", "main"}, {"x", 1279}, {"y", 799}}), (json{{"ok", monitor}}));
  EXPECT_EQ(invoke("main", "monitor_from_point", {{"label", "main"}, {"x", 1280}, {"y", 10}}), (json{{"ok", nullptr}}));

  // Two opposite corners and two inner points, with odd and even values, so an offset or a lost
  // pixel would show.
  const std::pair<int, int> points[] = {{321, 234}, {0, 0}, {1279, 799}, {640, 401}};
  for (auto [px, py] : points) {
    xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py));
    EXPECT_EQ(invoke("main", "cursor_position", {{"label", "main"}}), (json{{"ok", {{"x", px}, {"y", py}}}}))
        << px << "," << py;
  }
}

TEST_F(WindowCommands, RefusedAndMeaninglessCommandsSayWhatIsTrue) {
  // The refusals are compared as full text, so changing a message in the shell breaks this table.
  // Commands that have no meaning on this platform answer null and are not errors.
  const struct {
    const char* cmd;
    json args;
    json answer;
  } cases[] = {
      {"internal_toggle_maximize", {{"label", "main"}}, {{"err", "window main cannot be maximized"}}},
      {"start_resize_dragging", {{"label", "main"}, {"value", "East"}}, {{"err", "window main is not resizable"}}},
      {"show", {{"label", "nobody"}}, {{"err", "window not found: nobody"}}},
      {"activity_name", {{"label", "main"}}, {{"ok", nullptr}}},
      {"scene_identifier", {{"label", "main"}}, {{"ok", nullptr}}},
      {"title", {{"label", "main"}}, {{"ok", "PurrBox"}}},
      {"is_decorated", {{"label", "main"}}, {{"ok", false}}},
      {"is_decorated", {{"label", "preference"}}, {{"ok", true}}},
      {"get_all_windows", json::object(), {{"ok", {"main", "preference"}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(invoke("preference", c.cmd, c.args), c.answer) << c.cmd;
  // The width must still be 320, so the refused maximize and resize did not act before they
  // answered.
  EXPECT_EQ(app_->window("main").value("width", 0), 320);
}

TEST_F(WindowCommands, MinimizeAndShowBack) {
  ASSERT_EQ(invoke("main", "show", {{"label", "preference"}}), (json{{"ok", nullptr}}));
  app_->wait_window("preference", [](const json& w) { return w.value("mapped", false); });
  // Two different ways back are tried, show and set_focus, and each must restore a window that was
  // really minimized just before. set_focus comes last because the focus checks after the loop
  // depend on it.
  const struct {
    const char* cmd;
    bool minimized;
  } steps[] = {{"minimize", true}, {"show", false}, {"minimize", true}, {"set_focus", false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.cmd);
    ASSERT_EQ(invoke("main", s.cmd, {{"label", "preference"}}), (json{{"ok", nullptr}}));
    json answer;
    for (int i = 0; i < 40; ++i) {
      answer = invoke("main", "is_minimized", {{"label", "preference"}});
      if (answer == json{{"ok", s.minimized}}) break;
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(answer, (json{{"ok", s.minimized}}));
    // A minimized window is expected to be unmapped, so mapped must be the reverse of minimized.
    // The default equals minimized, which keeps a missing field from ending the wait.
    json x = app_->wait_window("preference", [&](const json& w) { return w.value("mapped", s.minimized) != s.minimized; });
    EXPECT_EQ(x.value("mapped", s.minimized), !s.minimized);
  }
  json focused;
  // Focus is given by the window manager and can arrive after the window is mapped again, so it is
  // polled separately.
  for (int i = 0; i < 40 && focused != json{{"ok", true}}; ++i) {
    std::this_thread::sleep_for(50ms);
    focused = invoke("main", "is_focused", {{"label", "preference"}});
  }
  EXPECT_EQ(focused, (json{{"ok", true}}));
  EXPECT_EQ(invoke("main", "is_focused", {{"label", "main"}}), (json{{"ok", false}}));
}

TEST_F(WindowCommands, DraggingStartsFromAHeldButton) {
  // Without a held button there is nothing to drag with.
  EXPECT_EQ(invoke("main", "start_dragging", {{"label", "main"}}), (json{{"err", "no mouse button is held"}}));
  // Both reasons to refuse hold here, as the window is hidden and no button is held. The answer
  // shows that visibility is judged first.
  EXPECT_EQ(invoke("main", "start_dragging", {{"label", "preference"}}), (json{{"err", "window preference is not visible"}}));
  ASSERT_EQ(invoke("main", "show", {{"label", "preference"}}), (json{{"ok", nullptr}}));
  ASSERT_EQ(invoke("main", "set_position", {{"label", "preference"}, {"value", {{"Physical", {{"x", 100}, {"y", 80}}}}}}),
            (json{{"ok", nullptr}}));
  // Takes "main" off the screen so that it cannot lie under the pointer and receive the press.
  ASSERT_EQ(invoke("main", "hide", {{"label", "main"}}), (json{{"ok", nullptr}}));
  json before = app_->wait_window("preference", [](const json& w) { return w.value("mapped", false); });
  std::this_thread::sleep_for(300ms);
  // The wait above ends as soon as the window is mapped, when its position may still change.
  // Reading it again after the pause gives a settled base for the press point and for the
  // distances at the end.
  before = app_->window("preference");
  // The page starts the move on its own mousedown, as a title area would.
  run("preference", R"JS(
    window.__drag = null;
    window.addEventListener('mousedown', () => {
      window.__drag = 'pending';
      w('start_dragging', { label: 'preference' }).then(() => (window.__drag = 'ok'), (e) => (window.__drag = e.message));
    }, { capture: true, once: true });
    return 1;)JS");
  // 400, 300 from the content's corner is inside the page for any allowed size, since the window
  // is at least 720 x 520.
  int px = before.value("x", 0) + 400, py = before.value("y", 0) + 300;
  xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py) + " mousedown 1");
  json drag;
  // __drag is null until the press arrives, then 'pending' until the shell answers, then 'ok' or
  // the error text. Either answer ends the wait. The pointer must not move before that, or part of
  // the movement would come before the drag had started.
  for (int i = 0; i < 40; ++i) {
    drag = run("preference", "return window.__drag");
    if (drag == "ok" || (drag.is_string() && drag != "pending")) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(drag, "ok");
  // Five moves of 30, 20 add up to 150, 100. The pauses let the window manager follow the pointer
  // while the button is held, as in a drag by hand.
  for (int step = 1; step <= 5; ++step) {
    xdotool("mousemove " + std::to_string(px + 30 * step) + " " + std::to_string(py + 20 * step));
    std::this_thread::sleep_for(60ms);
  }
  xdotool("mouseup 1");
  // 140 is the expected 150 less the tolerance of 10 used below, so the wait ends as soon as the x
  // check can pass.
  json after = app_->wait_window("preference", [&](const json& w) { return w.value("x", 0) >= before.value("x", 0) + 140; });
  EXPECT_NEAR(after.value("x", 0) - before.value("x", 0), 150, 10);
  EXPECT_NEAR(after.value("y", 0) - before.value("y", 0), 100, 10);
}

// The app, image and webview commands a page relies on, in the real shell.
using AppImageWebview = WindowCommands;

// Uses the same fixture under another suite name. The icon and its pixels are fetched without
// settle, so a failure there fails the whole script; the other answers are returned in call order
// and checked by index, so a new call has to go at the end or shift the checks.
TEST_F(AppImageWebview, IdentityIconImagesAndViews) {
  json r = run("preference", R"JS(
    const i = (cmd, args) => settle(shell.invoke(cmd, args));
    const icon = await shell.invoke('plugin:app|default_window_icon', {});
    const rgba = await shell.invoke('plugin:image|rgba', { rid: icon });
    return [
      await i('plugin:app|name', {}), await i('plugin:app|version', {}), await i('plugin:app|identifier', {}),
      await i('plugin:image|size', { rid: icon }), rgba.length, rgba.filter((v, k) => k % 4 === 3 && v !== 255).length,
      await i('plugin:image|from_path', { path: '/nonexistent.png' }),
      await i('plugin:webview|get_all_webviews', {}),
      await i('plugin:webview|webview_size', { label: 'main' }),
      await i('plugin:webview|create_webview_window', { options: { label: 'x', url: 'https://example.com/' } }),
    ];)JS");
  ASSERT_EQ(r.size(), 10u) << r;
  EXPECT_EQ(r[0], (json{{"ok", "PurrBox"}}));
  EXPECT_EQ(r[1], (json{{"ok", "0.6.0"}}));
  EXPECT_EQ(r[2], (json{{"ok", "com.purrbox.desktop"}}));
  EXPECT_EQ(r[3], (json{{"ok", {{"width", 32}, {"height", 32}}}}));
  // 32 x 32 pixels with 4 bytes each make 4096. The next value counts the alpha bytes, every
  // fourth one starting from index 3, that are not 255, so 0 means that the icon is fully opaque.
  EXPECT_EQ(r[4], 4096);
  EXPECT_EQ(r[5], 0);
  EXPECT_NE(r[6].value("err", "").find("failed to read image /nonexistent.png"), std::string::npos) << r[6];
  EXPECT_EQ(r[7], (json{{"ok", {{{"label", "main"}, {"windowLabel", "main"}}, {{"label", "preference"}, {"windowLabel", "preference"}}}}}));
  EXPECT_EQ(r[8], (json{{"ok", {{"width", 320}, {"height", 320}}}}));
  // The url is not local either, but the label is checked before the url, so the answer names the
  // label.
  EXPECT_EQ(r[9], (json{{"err", "creating windows is not supported: `x` is not a configured window"}}));
  EXPECT_EQ(app_->labels(), (std::vector<std::string>{"main", "preference"}));
  // An image decoded from file contents, made in the page.
  json png = run("main", R"JS(
    const bytes = Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII='), (c) => c.charCodeAt(0));
    const rid = await shell.invoke('plugin:image|from_bytes', { bytes });
    return [await shell.invoke('plugin:image|size', { rid }), await shell.invoke('plugin:image|rgba', { rid })];)JS");
  // Two pixels of 4 bytes each: opaque red, then blue with an alpha of 128. The blue is still 255,
  // so colours come back as they are and not multiplied by alpha.
  EXPECT_EQ(png, (json{{{"width", 2}, {"height", 1}}, {255, 0, 0, 255, 0, 0, 255, 128}}));
}

// At a scale factor of 2, sizes go in as logical pixels and every read comes back physical.
class WindowCommandsScaled : public WindowCommands {
 protected:
  // GTK reads GDK_SCALE when the process starts, so it has to be in the environment at launch and
  // cannot be set through a command later.
  void SetUp() override { start({{"GDK_SCALE", "2"}}); }
};

TEST_F(WindowCommandsScaled, LogicalInPhysicalOut) {
  EXPECT_EQ(invoke("main", "scale_factor", {{"label", "main"}}), (json{{"ok", 2}}));
  ASSERT_EQ(invoke("main", "set_size", {{"label", "main"}, {"value", {{"Logical", {{"width", 200}, {"height", 200}}}}}}),
            (json{{"ok", nullptr}}));
  // 200 logical pixels at a scale of 2 are 400 physical ones, the unit in which the X server
  // reports the window.
  json x = app_->wait_window("main", [](const json& w) { return w.value("width", 0) == 400; });
  EXPECT_EQ(x.value("width", 0), 400);
  EXPECT_EQ(invoke("main", "outer_size", {{"label", "main"}}), (json{{"ok", {{"width", 400}, {"height", 400}}}}));
  // A physical position is taken as it is, so 300, 200 must come back unchanged. The logical
  // position further down is doubled, from 50, 60 to 100, 120.
  ASSERT_EQ(invoke("main", "set_position", {{"label", "main"}, {"value", {{"Physical", {{"x", 300}, {"y", 200}}}}}}),
            (json{{"ok", nullptr}}));
  x = app_->wait_window("main", [](const json& w) { return w.value("x", 0) == 300; });
  EXPECT_EQ(x.value("x", 0), 300);
  EXPECT_EQ(x.value("y", 0), 200);
  EXPECT_EQ(invoke("main", "outer_position", {{"label", "main"}}), (json{{"ok", {{"x", 300}, {"y", 200}}}}));
  ASSERT_EQ(invoke("main", "set_position", {{"label", "main"}, {"value", {{"Logical", {{"x", 50}, {"y", 60}}}}}}),
            (json{{"ok", nullptr}}));
  x = app_->wait_window("main", [](const json& w) { return w.value("x", 0) == 100; });
  EXPECT_EQ(x.value("y", 0), 120);
  json monitor = invoke("main", "current_monitor", {{"label", "main"}}).value("ok", json());
  // The screen keeps its physical size of 1280 x 800 at this scale; it is not given as 640 x 400.
  EXPECT_EQ(monitor["size"], (json{{"width", 1280}, {"height", 800}}));
  EXPECT_EQ(monitor["scaleFactor"], 2);
  // xdotool moves in physical pixels. 301 is 150.5 logical pixels, which as a whole number reads
  // back as 300 or 302, so the checks allow a difference of 1.
  xdotool("mousemove 301 203");
  json cursor = invoke("main", "cursor_position", {{"label", "main"}}).value("ok", json());
  // GDK reports the pointer in logical pixels, so odd physical values round to even ones.
  EXPECT_NEAR(cursor.value("x", 0), 301, 1);
  EXPECT_NEAR(cursor.value("y", 0), 203, 1);
}

}  // namespace
}  // namespace purrbox::e2e
