// Runs the real executable under the test display and talks to its test control channel; reads
// the X server's own view of the windows. AppTest is the fixture every end-to-end test shares.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "src/tests/program_runner.h"

namespace purrbox::e2e {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::have_display;
using testing::RunningApp;

// A shell command's exit status (xdotool, xclip and the like).
inline int sh(const std::string& command) { return std::system(command.c_str()); }

// A whole file as text; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The colour (0xRRGGBB) the X server shows at a screen point, as composited.
inline unsigned long screen_pixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

// A window's place and size as xwininfo tells them: absolute x, y of its upper-left corner,
// width, height; empty when it cannot.
inline std::vector<int> xwininfo_geometry(unsigned long xid) {
  std::vector<int> out;
  FILE* p = ::popen(("xwininfo -id " + std::to_string(xid) + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  int x = 0, y = 0, w = 0, h = 0, found = 0;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    found += (std::sscanf(line, " Absolute upper-left X: %d", &x) == 1) +
             (std::sscanf(line, " Absolute upper-left Y: %d", &y) == 1) + (std::sscanf(line, " Width: %d", &w) == 1) +
             (std::sscanf(line, " Height: %d", &h) == 1);
  }
  ::pclose(p);
  if (found == 4) out = {x, y, w, h};
  return out;
}

// The X server's own view, independent of the shell.
class XView {
 public:
  XView() : d_(XOpenDisplay(nullptr)) {}
  ~XView() {
    if (d_) XCloseDisplay(d_);
  }
  // _NET_WORKAREA of the first desktop: x, y, width, height.
  std::vector<long> workarea() {
    std::vector<long> out;
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n >= 4) {
      auto* v = reinterpret_cast<long*>(data);
      out.assign(v, v + 4);
    }
    if (data) XFree(data);
    if (out.empty()) out = {0, 0, DisplayWidth(d_, 0), DisplayHeight(d_, 0)};
    return out;
  }
  // Asks for a size as a user or another client would (the window manager applies the hints).
  void request_size(unsigned long xid, unsigned w, unsigned h) {
    XResizeWindow(d_, xid, w, h);
    XFlush(d_);
  }
  // The window manager's close (what the title-bar button does).
  void wm_close(unsigned long xid) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = XInternAtom(d_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d_);
  }
  explicit operator bool() const { return d_ != nullptr; }

 private:
  Display* d_;
};

// A plain X window of our own under every other: whether a click at a point reaches it is the X
// server's own hit test, which honours the input shapes of the windows above; it also counts the
// button presses it gets. Black unless given a colour (0xRRGGBB on a 24-bit screen).
class ClickTarget {
 public:
  ClickTarget(int x, int y, unsigned w, unsigned h, std::optional<unsigned long> colour = std::nullopt)
      : d_(XOpenDisplay(nullptr)) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.event_mask = ButtonPressMask;
    a.background_pixel = colour.value_or(BlackPixel(d_, 0));
    win_ = XCreateWindow(d_, DefaultRootWindow(d_), x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWEventMask | CWBackPixel, &a);
    XMapWindow(d_, win_);
    XLowerWindow(d_, win_);
    XSync(d_, False);
  }
  ClickTarget(const ClickTarget&) = delete;
  ClickTarget& operator=(const ClickTarget&) = delete;
  ~ClickTarget() {
    XDestroyWindow(d_, win_);
    XCloseDisplay(d_);
  }
  Display* display() const { return d_; }
  // Whether a click at the screen point (x, y) would come here.
  bool hit_at(int x, int y) {
    // Kept at the bottom: the window manager restacks its own windows in its own time.
    XLowerWindow(d_, win_);
    XSync(d_, False);
    int dx = 0, dy = 0;
    ::Window child = 0;
    XTranslateCoordinates(d_, DefaultRootWindow(d_), DefaultRootWindow(d_), x, y, &dx, &dy, &child);
    return child == win_;
  }
  // The window the X server finds at a point, and the names in it (a frame holds its client),
  // for a failure line.
  std::string window_at(int x, int y) {
    int dx = 0, dy = 0;
    ::Window child = 0;
    XTranslateCoordinates(d_, DefaultRootWindow(d_), DefaultRootWindow(d_), x, y, &dx, &dy, &child);
    std::string out = "0x" + hex(child);
    std::vector<::Window> look{child};
    for (size_t i = 0; i < look.size() && i < 64; ++i) {
      ::Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      if (look[i] && XQueryTree(d_, look[i], &root, &parent, &kids, &n) && kids) {
        look.insert(look.end(), kids, kids + n);
        XFree(kids);
      }
    }
    for (::Window w : look) {
      XClassHint hint{};
      if (XGetClassHint(d_, w, &hint)) {
        out += std::string(" ") + (hint.res_name ? hint.res_name : "") + " (0x" + hex(w) + ")";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
    }
    return out;
  }
  int presses() {
    XSync(d_, False);
    XEvent e;
    while (XCheckWindowEvent(d_, win_, ButtonPressMask, &e)) ++presses_;
    return presses_;
  }

 private:
  static std::string hex(::Window w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(w));
    return buf;
  }
  Display* d_;
  ::Window win_;
  int presses_ = 0;
};

// Skipped without the test display. A config folder of its own outlives restarts of the program,
// so a test can seed the settings store file and read what the pages saved in it.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs the test display (scripts/with-display.sh)";
    char tmpl[] = "/tmp/purrbox-e2e-XXXXXX";
    config_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    app_.reset();
    std::error_code ec;
    if (!config_.empty()) std::filesystem::remove_all(config_, ec);
  }
  std::filesystem::path store_file() const { return config_ / "com.purrbox.desktop" / "pet-settings.json"; }

  // Starts the program, with `stored` as the settings store file when given (`env` may name other
  // folders); waits for both pages unless told not to.
  void start(const std::string& stored = "", std::map<std::string, std::string> env = {}, bool wait_pages = true) {
    if (!stored.empty()) {
      std::filesystem::create_directories(store_file().parent_path());
      std::ofstream(store_file()) << stored;
    }
    env.emplace("XDG_CONFIG_HOME", config_.string());
    app_ = std::make_unique<RunningApp>(PURRBOX_EXE, std::vector<std::string>{}, env);
    if (wait_pages) {
      ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
    }
  }
  // Runs an async function body, after `prelude_`, in a window's page; a throw fails the test.
  json run(const std::string& label, const std::string& body) {
    json r = app_->eval(label, prelude_ + body);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  // Polls a page expression (after `prelude_`) until it is true.
  bool wait_page(const std::string& label, const std::string& body, std::chrono::milliseconds timeout = 20s) {
    return app_->wait_true(label, prelude_ + body, timeout);
  }

  // Logs the cat page in as `email` at the server `origin`, as the login form does it (the token
  // lives in the page's storage), and loads it again; both pages are up afterwards.
  void log_in_main(const std::string& origin, const std::string& email, const std::string& password) {
    json token = run("main", R"JS(
      const form = new FormData();
      form.append('username', )JS" + json(email).dump() + R"JS();
      form.append('password', )JS" + json(password).dump() + R"JS();
      const answer = await fetch()JS" + json(origin + "/api/v1/login/access-token").dump() +
                                 R"JS(, { method: 'POST', body: form });
      return (await answer.json()).access_token;)JS");
    ASSERT_TRUE(token.is_string()) << token.dump();
    ASSERT_TRUE(app_->load_again("main", "localStorage.setItem('access_token', " + token.dump() + ");"))
        << "the page did not load again";
    ASSERT_TRUE(app_->wait_pages());
  }

  // Logs the preference window in as `email` with a token of the fake back end at `control` (its
  // "/__control" address); the page reads it when it loads again. Both pages are up afterwards.
  void log_in_preference(const std::string& control, const std::string& email) {
    json token = run("preference", "const answer = await fetch(" + json(control + "/login").dump() + R"JS(, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: )JS" +
                                       json(email).dump() + R"JS( }) });
    return (await answer.json()).access_token;)JS");
    ASSERT_TRUE(token.is_string()) << token.dump();
    ASSERT_TRUE(app_->load_again("preference", "localStorage.setItem('access_token', " + token.dump() + ");"));
    ASSERT_TRUE(app_->wait_pages());
  }

  // Page-side helpers put before every script of run and wait_page.
  std::string prelude_;
  std::filesystem::path config_;
  std::unique_ptr<RunningApp> app_;
};

}  // namespace purrbox::e2e
