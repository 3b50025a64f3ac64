// What the X server holds for a program's window: found by the program's pid, its pixels read
// back (the compositing server keeps every ARGB window's own picture, alpha included), and each
// sample sorted into what a user would see. Shared by the start-up tests and benchmarks.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xutil.h needs Xlib's Status macro, which an earlier include may have taken away again.
#ifndef Status
#define Status int
#endif
#include <X11/Xutil.h>
#undef Status

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace purrbox::testing {

enum class Frame {
  Unmapped,     // not on screen yet
  Transparent,  // on screen, nothing drawn: the desktop shows through
  Opaque,       // its corners drawn solid: a background where the desktop should show
  Cat,          // transparent corners, something drawn in the middle
};

inline const char* frame_name(Frame f) {
  switch (f) {
    case Frame::Unmapped: return "unmapped";
    case Frame::Transparent: return "transparent";
    case Frame::Opaque: return "opaque";
    case Frame::Cat: return "cat";
  }
  return "?";
}

class XFrames {
 public:
  XFrames() : d_(XOpenDisplay(nullptr)) {}
  ~XFrames() {
    if (d_) XCloseDisplay(d_);
  }
  XFrames(const XFrames&) = delete;
  XFrames& operator=(const XFrames&) = delete;
  explicit operator bool() const { return d_ != nullptr; }

  // The client window of `pid` with this size (the window manager's client list), or 0.
  ::Window find(pid_t pid, int width, int height) {
    ::Window found = 0;
    trap([&] {
      for (::Window w : windows(DefaultRootWindow(d_), "_NET_CLIENT_LIST")) {
        if (cardinal(w, "_NET_WM_PID") != static_cast<long>(pid)) continue;
        XWindowAttributes a{};
        if (XGetWindowAttributes(d_, w, &a) && a.width == width && a.height == height) found = w;
      }
    });
    return found;
  }

  // A hash of the window's pixels in rows [top, bottom) (fractions of its height); 0 when unmapped.
  std::uint64_t hash(::Window w, double top = 0, double bottom = 1) {
    std::uint64_t h = 0;
    trap([&] {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable) return;
      const int y0 = static_cast<int>(a.height * top), y1 = static_cast<int>(a.height * bottom);
      XImage* image = XGetImage(d_, w, 0, y0, a.width, y1 - y0, AllPlanes, ZPixmap);
      if (!image) return;
      h = 1469598103934665603ull;
      for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) h = (h ^ XGetPixel(image, x, y)) * 1099511628211ull;
      XDestroyImage(image);
    });
    return h;
  }

  // One sample of the window's own picture.
  Frame sample(::Window w) {
    Frame f = Frame::Unmapped;
    trap([&] {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable || a.width < 8 || a.height < 8) return;
      XImage* image = XGetImage(d_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
      if (!image) return;
      f = classify(image, a.depth == 32);
      XDestroyImage(image);
    });
    return f;
  }

 private:
  static Frame classify(XImage* image, bool alpha) {
    auto opacity = [&](int x, int y) -> unsigned {
      unsigned long p = XGetPixel(image, x, y);
      return alpha ? (p >> 24) & 0xff : 0xff;
    };
    const int w = image->width, h = image->height;
    // A 4x4 patch in each corner: the cat never reaches them.
    unsigned corner = 0;
    for (int cx : {0, w - 4})
      for (int cy : {0, h - 4})
        for (int dx = 0; dx < 4; ++dx)
          for (int dy = 0; dy < 4; ++dy) corner = std::max(corner, opacity(cx + dx, cy + dy));
    if (corner >= 0xf0) return Frame::Opaque;
    int drawn = 0;
    for (int y = h / 4; y < 3 * h / 4; y += 4)
      for (int x = w / 4; x < 3 * w / 4; x += 4) drawn += opacity(x, y) >= 0x80;
    return corner == 0 && drawn >= 20 ? Frame::Cat : Frame::Transparent;
  }

  template <class F>
  void trap(F f) {
    XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    f();
    XSync(d_, False);
    XSetErrorHandler(old);
  }

  // A 32-bit list property of a window, as longs.
  std::vector<unsigned long> property(::Window on, const char* prop, Atom kind) {
    std::vector<unsigned long> out;
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, on, XInternAtom(d_, prop, False), 0, 1024, False, kind, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 32) {
      auto* v = reinterpret_cast<unsigned long*>(data);
      out.assign(v, v + n);
    }
    if (data) XFree(data);
    return out;
  }
  std::vector<::Window> windows(::Window on, const char* prop) {
    auto v = property(on, prop, XA_WINDOW);
    return {v.begin(), v.end()};
  }
  long cardinal(::Window w, const char* prop) {
    auto v = property(w, prop, XA_CARDINAL);
    return v.size() == 1 ? static_cast<long>(v[0]) : -1;
  }

  Display* d_;
};

}  // namespace purrbox::testing
