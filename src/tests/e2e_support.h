// Runs the real executable under the test display and talks to its test control channel; reads
// the X server's own view of the windows.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status

#include <string>
#include <vector>

#include "src/tests/program_runner.h"

namespace purrbox::e2e {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::have_display;
using testing::RunningApp;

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

}  // namespace purrbox::e2e
