// An X display of the caller's own, as a desktop without a compositor has it: Xvfb (the server
// picks a free number), openbox and a plain coloured root window; a compositor (xcompmgr) is
// started and stopped on demand. Everything it starts ends with it. Shared by the tests and
// benchmarks that need a screen that does not composite (scripts/with-display.sh always
// composites).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace purrbox::testing {

class PrivateDisplay {
 public:
  // The first tool this needs that is not installed, or "".
  static std::string missing_tool() {
    for (const char* tool : {"Xvfb", "openbox", "xcompmgr"}) {
      std::string check = std::string("command -v ") + tool + " >/dev/null 2>&1";
      if (std::system(check.c_str()) != 0) return tool;
    }
    return "";
  }

  // `root`: the root window's colour, 0xRRGGBB.
  explicit PrivateDisplay(unsigned long root = 0x3a7bd5) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                  fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && ::poll(&p, 1, 200) >= 0) {
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return;
    wm_ = spawn({"openbox", "--sm-disable"});
    // openbox names itself on the root window once it manages the screen.
    if (!wait_for([&] { return has_property(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK"); })) return;
    // The colour as a background picture named on the root window, as desktop programs leave it:
    // a compositor paints the desktop from that, not from the root's own background.
    ::Window r = DefaultRootWindow(display_);
    Pixmap tile = XCreatePixmap(display_, r, 1, 1, static_cast<unsigned>(DefaultDepth(display_, 0)));
    GC gc = XCreateGC(display_, tile, 0, nullptr);
    XSetForeground(display_, gc, root);
    XFillRectangle(display_, tile, gc, 0, 0, 1, 1);
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, r, tile);
    XChangeProperty(display_, r, XInternAtom(display_, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&tile), 1);
    XClearWindow(display_, r);
    XSync(display_, False);
    ok_ = true;
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() {
    if (current_) {
      if (oldDisplay_.empty()) ::unsetenv("DISPLAY");
      else ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    }
    stop_compositor();
    if (display_) XCloseDisplay(display_);
    for (pid_t* pid : {&wm_, &xvfb_}) end(*pid);
  }

  // Points this process's DISPLAY here, so that the program it starts and the X clients of the
  // checks go to this display, until it ends; the caller's display comes back then.
  void make_current() {
    if (const char* d = std::getenv("DISPLAY"); d && !current_) oldDisplay_ = d;
    ::setenv("DISPLAY", name_.c_str(), 1);
    current_ = true;
  }

  // Up, with its window manager and root colour.
  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }
  // The X server, the window manager and the compositor while it runs.
  std::vector<pid_t> processes() const {
    std::vector<pid_t> out;
    for (pid_t p : {xvfb_, wm_, compositor_})
      if (p > 0) out.push_back(p);
    return out;
  }

  // Starts the compositor and waits until it holds the screen's compositing-manager selection.
  bool start_compositor() {
    if (compositor_ > 0) return true;
    compositor_ = spawn({"xcompmgr"});
    return wait_for([&] { return composited(); });
  }
  // Ends the compositor and waits until the selection is free.
  bool stop_compositor() {
    if (compositor_ <= 0) return true;
    end(compositor_);
    return !display_ || wait_for([&] { return !composited(); });
  }
  bool composited() {
    Atom cm = XInternAtom(display_, "_NET_WM_CM_S0", False);
    return XGetSelectionOwner(display_, cm) != None;
  }

 private:
  pid_t spawn(const std::vector<std::string>& argv, int keep_fd = -1) {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (!name_.empty()) ::setenv("DISPLAY", name_.c_str(), 1);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) ::close(fd);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    return pid;
  }
  static void end(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
  }
  template <class Pred>
  static bool wait_for(Pred pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
  }
  bool has_property(::Window w, const char* prop) {
    int n = 0;
    Atom want = XInternAtom(display_, prop, False);
    Atom* props = XListProperties(display_, w, &n);
    bool found = false;
    for (int i = 0; i < n; ++i) found = found || props[i] == want;
    if (props) XFree(props);
    return found;
  }

  std::string name_;
  Display* display_ = nullptr;
  pid_t xvfb_ = -1, wm_ = -1, compositor_ = -1;
  bool ok_ = false;
  bool current_ = false;
  std::string oldDisplay_;
};

}  // namespace purrbox::testing
