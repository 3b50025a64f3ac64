// The transparent window on a screen that does not composite: the X server ignores the window's
// alpha there and would show its clear pixels black, so the window's bounding shape follows the
// pixels the page draws mostly opaque, and those are shown in their own colours. The shape is
// bounded in size (one request always carries it) and in rate (the X server never drowns in
// shapes). Composited, the window is left as it is and this does no work per frame.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace purrbox::shell {

class WindowShape {
 public:
  // `window`: a realized toplevel with an RGBA visual (or the screen's default one).
  WindowShape(GtkWindow* window, std::string label);
  ~WindowShape();
  WindowShape(const WindowShape&) = delete;
  WindowShape& operator=(const WindowShape&) = delete;

  // Whether the window is shaped to its pixels now (the screen does not composite).
  bool shaped() const { return drawHandler_ != 0; }

  struct Stats {
    std::uint64_t frames = 0;     // the engine's frames read for their alpha
    std::uint64_t updates = 0;    // shapes sent to the X server
    std::uint64_t coarse = 0;     // of them, sent at a lower resolution than drawn (too many rectangles)
    std::uint64_t deferred = 0;   // shapes held back by the rate bound (the latest is sent later)
    std::uint64_t errors = 0;     // X errors the shape requests met (caught)
    std::uint64_t backdrops = 0;  // reads of what lies below, for a page that covers the whole window
    std::uint64_t busyUs = 0;     // time spent on it, the engine's own drawing aside
    std::uint64_t syncUs = 0;     // of that, waiting for the X server to answer a shape request
    std::size_t rectangles = 0;   // of the current shape
  };
  const Stats& stats() const { return stats_; }
  const std::string& label() const { return label_; }

 private:
  using Run = std::pair<int, int>;  // [begin, end) of a row's drawn pixels
  struct Rect {                     // as the X server takes it
    short x, y;
    unsigned short width, height;
    bool operator==(const Rect&) const = default;
  };

  void follow_screen();
  void start_shaping();
  void stop_shaping();
  // Draws the window's content through the buffer and reads which pixels it covers.
  bool draw(cairo_t* cr);
  // Reads the drawn pixels of the buffer into runs and makes them the colours the X server shows.
  void read_pixels();
  // Blends the buffer over what lies below the window (for a page that covers all of it).
  void blend_over_below();
  // Keeps the reading of what lies below in line with where the window is and how large.
  void update_below(bool wasBackdrop, int w, int h);
  // Reads the screen under the window; the window's own pixels there are filled from beside them.
  void read_below(int wx, int wy, int w, int h);
  void fill_from_beside(const std::vector<std::uint8_t>& unseen);
  // Where the window's top-left corner is on the screen.
  bool screen_position(int& x, int& y);
  // Offers the shape of the runs; sent now or, when the rate bound says so, later.
  void reshape();
  void send_pending();
  static gboolean on_pending(gpointer self);
  // Paints a part of the window (window pixels; null: all of it) from the staged copy, outside
  // GTK's drawing.
  void paint_directly(const cairo_region_t* part);
  // Sets the bounding shape (null: none, the whole window).
  void send(const std::vector<Rect>* rects);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
  static void on_composited_changed(GdkScreen*, gpointer self);
  static GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer self);

  GtkWindow* window_;
  std::string label_;
  gulong drawHandler_ = 0;
  gulong screenHandler_ = 0;
  cairo_surface_t* buffer_ = nullptr;  // the engine's frame, then the colours the window shows
  cairo_surface_t* staged_ = nullptr;  // the same, held by the X server
  std::vector<std::vector<Run>> rows_;
  bool backdrop_ = false;             // the page covers every pixel: blended over what lies below
  std::vector<std::uint32_t> below_;  // what lies below the window (0xRRGGBB), for the backdrop
  int belowX_ = 0, belowY_ = 0, belowW_ = 0, belowH_ = 0;
  gint64 belowAt_ = 0;
  std::vector<Rect> shown_;    // the shape the X server holds (window pixels)
  std::vector<Rect> pending_;  // the latest shape not sent yet
  bool pendingCoarse_ = false;
  guint pendingTimer_ = 0;
  double tokens_ = 0;  // rectangles the X server may be given at once now
  gint64 tokensAt_ = 0, lastComplexAt_ = 0;
  Stats stats_;
};

}  // namespace purrbox::shell
