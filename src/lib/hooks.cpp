/*
 * Both hooks tolerate failing window calls: placement falls back or leaves the window alone, and a
 * close request is blocked regardless.
 */
#include "src/lib/app.h"

namespace purrbox {

using namespace shell;

Status place_main_window(AppHandle& app) {
  Window* w = app.window("main");
  if (!w) return {};
  PhysicalSize size = w->outer_size().value_or(PhysicalSize{0, 0});
  double s = w->scale_factor().value_or(1.0);
  auto monitor = w->current_monitor();
  if (!monitor || !monitor.value()) return {};
  // With a 3840-wide work area at x 0, scale 2 and an 800-wide window, x is 1920 + 0 - 400 - 16 =
  // 1504.
  const Monitor& m = **monitor;
  // Each term divided by the window's own scale factor, in double, without rounding.
  double x = (static_cast<double>(m.workSize.width) / s + static_cast<double>(m.workPosition.x) / s) -
             static_cast<double>(size.width) / s - 16.0;
  double y = (static_cast<double>(m.workSize.height) / s + static_cast<double>(m.workPosition.y) / s) -
             static_cast<double>(size.height) / s - 16.0;
  (void)w->set_position(LogicalPosition{x, y});
  return {};
}

void hide_on_close(Window& window, WindowEvent& event) {
  if (event.kind() != WindowEventKind::CloseRequested) return;
  (void)window.hide();
  // Runs even if hide() failed, so the window survives.
  event.prevent_close();
}

}  // namespace purrbox
