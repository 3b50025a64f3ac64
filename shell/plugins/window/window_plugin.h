// plugin:window: the configured windows, found by `label`, their geometry, monitors, the pointer,
// and the window operations the pages use. The sender is the window the permission check matched;
// the target is the one `label` names.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/core/plugin.h"

namespace purrbox::shell {

class WindowPlugin final : public CommandPlugin {
 public:
  WindowPlugin();

 private:
  Window& target(const Invocation& inv) const;
};

// The wire forms of bridge.md.
Json position_json(const PhysicalPosition& p);
Json size_json(const PhysicalSize& s);
Json monitor_json(const std::optional<Monitor>& m);
// The monitor whose area holds the physical point (x, y), if any.
std::optional<Monitor> monitor_at(const std::vector<Monitor>& monitors, double x, double y);
// The side a window is given at most where its monitor is unknown, in physical pixels: well
// within what the engine paints (16384 did; GTK's largest, 32767, ends its web process).
inline constexpr std::uint32_t kLargestWindowSide = 8192;
// `asked` (the size inside the window's frame) lowered to what the work area of `monitor` holds
// with the frame's borders `frame` around it (for a logical size, at the window's scale factor
// `scale`), or to kLargestWindowSide a side without a monitor.
Size fit_work_area(const Size& asked, const std::optional<Monitor>& monitor, double scale, PhysicalSize frame = {});
// "East", "North", ... as sent by start_resize_dragging; CommandError for anything else.
ResizeDirection parse_resize_direction(const Json& value);

}  // namespace purrbox::shell
