// The transparent window on a screen that does not composite: the X server ignores the window's
// alpha there and would show its clear pixels black, so the window's bounding shape follows the
// pixels the page draws. Composited, the window is left as it is and this does no work per frame.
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
    std::uint64_t busyUs = 0;     // time spent on it, the engine's own drawing aside
    std::size_t rectangles = 0;   // of the current shape
  };
  const Stats& stats() const { return stats_; }
  const std::string& label() const { return label_; }

 private:
  using Run = std::pair<int, int>;  // [begin, end) of a row's drawn pixels

  void follow_screen();
  void start_shaping();
  void stop_shaping();
  // Draws the window's content through the buffer and reads which pixels it covers.
  bool draw(cairo_t* cr);
  // Reads the drawn pixels of the buffer and sends the shape if it changed.
  void reshape();
  // Paints a part of the window (window pixels) from the staged copy, outside GTK's drawing.
  void paint_directly(const cairo_region_t* part);
  // Sets the bounding shape (null: the whole window).
  void send(const cairo_region_t* region);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
  static void on_composited_changed(GdkScreen*, gpointer self);
  static GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer self);

  GtkWindow* window_;
  std::string label_;
  gulong drawHandler_ = 0;
  gulong screenHandler_ = 0;
  cairo_surface_t* buffer_ = nullptr;  // what the window shows, alpha kept
  cairo_surface_t* staged_ = nullptr;  // the same, held by the X server
  std::vector<std::vector<Run>> rows_;
  cairo_region_t* shown_ = nullptr;  // the shape the X server holds (window pixels)
  Stats stats_;
};

}  // namespace purrbox::shell
