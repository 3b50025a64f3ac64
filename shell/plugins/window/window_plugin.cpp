/*
 * Registers the handlers behind "plugin:window" and converts between the shell's window types and
 * JSON. A handler finds its window by `label`, reads or changes it through the Window interface
 * and returns the answer, which is null for a change. Failures travel as CommandError, thrown by
 * the window lookup, the argument parsing and the must helpers, so the straight path through a
 * handler is the successful one. The plugin keeps no state between calls: windows and monitors are
 * asked for anew each time.
 */
#include "shell/plugins/window/window_plugin.h"

#include <algorithm>
#include <utility>

namespace purrbox::shell {

namespace {

// Returns a reference into `r`. Callers pass a temporary, so the value has to be used up within
// the same expression, as in position_json(must(...)); a reference kept for a later statement
// would dangle.
template <class T>
const T& must(const Result<T>& r) {
  if (!r) throw CommandError(r.error());
  return r.value();
}

// The counterpart for operations that return no value: the status text becomes the error the page
// receives.
void must(const Status& s) {
  if (!s) throw CommandError(s.error());
}

}  // namespace

Json position_json(const PhysicalPosition& p) { return Json{{"x", p.x}, {"y", p.y}}; }

Json size_json(const PhysicalSize& s) { return Json{{"width", s.width}, {"height", s.height}}; }

// Both a missing monitor and a missing name become null, but the second sits inside an object, so
// a page can tell "no monitor" from "a monitor without a name".
Json monitor_json(const std::optional<Monitor>& m) {
  if (!m) return nullptr;
  return Json{{"name", m->name ? Json(*m->name) : Json()},
              {"position", position_json(m->position)},
              {"size", size_json(m->size)},
              {"workArea", {{"position", position_json(m->workPosition)}, {"size", size_json(m->workSize)}}},
              {"scaleFactor", m->scaleFactor}};
}

// Each area includes its left and top edge and excludes the right and bottom one, so neighbours
// share no point: with one monitor at -1920, 1920 wide, and the next at 0, x = 0 belongs to the
// second alone. Where areas overlap, the first in the list wins. The whole monitor counts here,
// not its work area.
std::optional<Monitor> monitor_at(const std::vector<Monitor>& monitors, double x, double y) {
  for (const Monitor& m : monitors) {
    // As doubles, a negative position such as -1920 and a size add up without integer conversion
    // or overflow.
    double left = m.position.x, top = m.position.y;
    if (x >= left && x < left + m.size.width && y >= top && y < top + m.size.height) return m;
  }
  return std::nullopt;
}

// Only ever lowers, each side by itself, so the proportions of the request may change. The result
// keeps the unit of the request: a logical size comes back logical.
Size fit_work_area(const Size& asked, const std::optional<Monitor>& monitor, double scale, PhysicalSize frame) {
  PhysicalSize most{kLargestWindowSide, kLargestWindowSide};
  // A work area with an empty side is treated like an unknown monitor; taken at its word, it would
  // shrink the window to a single pixel on that side.
  if (monitor && monitor->workSize.width > 0 && monitor->workSize.height > 0) {
    // Raising the work area to at least frame + 1 before subtracting keeps the result at 1 or
    // more, even if the frame is larger than the work area.
    most = {std::max(monitor->workSize.width, frame.width + 1) - frame.width,
            std::max(monitor->workSize.height, frame.height + 1) - frame.height};
  }
  if (const auto* l = std::get_if<LogicalSize>(&asked)) {
    // A scale of zero or less counts as 1, since the physical limit is divided by it: 2560 at
    // scale 1.5 allows 1706.67 logical units.
    const double s = scale > 0 ? scale : 1.0;
    return LogicalSize{std::min(l->width, most.width / s), std::min(l->height, most.height / s)};
  }
  const auto& p = std::get<PhysicalSize>(asked);
  return PhysicalSize{std::min(p.width, most.width), std::min(p.height, most.height)};
}

// The match is exact and case-sensitive, and a value that is not a string falls through to the
// same error. The text already names argument and command, so the caller need not wrap it as
// set_size does with parse_size.
ResizeDirection parse_resize_direction(const Json& value) {
  static const std::pair<const char*, ResizeDirection> names[] = {
      {"East", ResizeDirection::East},           {"North", ResizeDirection::North},
      {"NorthEast", ResizeDirection::NorthEast}, {"NorthWest", ResizeDirection::NorthWest},
      {"South", ResizeDirection::South},         {"SouthEast", ResizeDirection::SouthEast},
      {"SouthWest", ResizeDirection::SouthWest}, {"West", ResizeDirection::West}};
  if (value.is_string())
    for (const auto& [name, d] : names)
      if (value.get<std::string>() == name) return d;
  throw CommandError("invalid args `value` for command `start_resize_dragging`: unknown resize direction " +
                     value.dump());
}

// Throws instead of returning null, so handlers can use the reference unchecked. A missing label
// already fails in arg. The reference is meant for the current call only; the next call looks the
// window up again.
Window& WindowPlugin::target(const Invocation& inv) const {
  auto label = arg<std::string>(inv, "label");
  Window* w = app().window(label);
  if (!w) throw CommandError("window not found: " + label);
  return *w;
}

// The handlers capture `this`, so they are valid only as long as this plugin object exists.
WindowPlugin::WindowPlugin() : CommandPlugin("window") {
  // The one command that needs no label, which lets a page learn the labels first.
  command("get_all_windows", [this](const Invocation&) -> Json { return app().window_labels(); });

  // Geometry, physical pixels.
  command("outer_position", [this](const Invocation& inv) -> Json { return position_json(must(target(inv).outer_position())); });
  command("inner_position", [this](const Invocation& inv) -> Json { return position_json(must(target(inv).inner_position())); });
  command("outer_size", [this](const Invocation& inv) -> Json { return size_json(must(target(inv).outer_size())); });
  command("inner_size", [this](const Invocation& inv) -> Json { return size_json(must(target(inv).inner_size())); });
  command("scale_factor", [this](const Invocation& inv) -> Json { return must(target(inv).scale_factor()); });

  // Monitors and the pointer.
  command("current_monitor", [this](const Invocation& inv) -> Json { return monitor_json(must(target(inv).current_monitor())); });
  // The answer does not depend on the window, yet target is called for its checks, so a missing or
  // unknown label is refused here as with the other window commands. The same holds wherever its
  // result is cast to void.
  command("primary_monitor", [this](const Invocation& inv) -> Json {
    (void)target(inv);
    return monitor_json(app().primary_monitor());
  });
  command("available_monitors", [this](const Invocation& inv) -> Json {
    (void)target(inv);
    // Created as an array, so that a desktop without monitors answers [] and not null.
    Json out = Json::array();
    for (const Monitor& m : app().available_monitors()) out.push_back(monitor_json(m));
    return out;
  });
  command("monitor_from_point", [this](const Invocation& inv) -> Json {
    (void)target(inv);
    // Read in separate statements, so the error names the first coordinate at fault: with x given
    // and y missing it says `y`.
    auto x = arg<double>(inv, "x");
    auto y = arg<double>(inv, "y");
    return monitor_json(monitor_at(app().available_monitors(), x, y));
  });
  command("cursor_position", [this](const Invocation& inv) -> Json {
    (void)target(inv);
    return position_json(must(app().cursor_position()));
  });

  // Queries.
  using Query = bool (Window::*)() const;
  // These return a plain bool and cannot fail, so they need no must and fit one shared handler.
  const std::pair<const char*, Query> queries[] = {
      {"is_always_on_top", &Window::is_always_on_top}, {"is_closable", &Window::is_closable},
      {"is_decorated", &Window::is_decorated},         {"is_enabled", &Window::is_enabled},
      {"is_focused", &Window::is_focused},             {"is_fullscreen", &Window::is_fullscreen},
      {"is_maximizable", &Window::is_maximizable},     {"is_maximized", &Window::is_maximized},
      {"is_minimizable", &Window::is_minimizable},     {"is_minimized", &Window::is_minimized},
      {"is_resizable", &Window::is_resizable},         {"is_visible", &Window::is_visible}};
  // `query = query` copies the member pointer into the handler. The table is gone when the
  // constructor returns, and before C++20 a lambda cannot capture a structured binding by its bare
  // name. The two tables further down do the same.
  for (const auto& [name, query] : queries)
    command(name, [this, query = query](const Invocation& inv) -> Json { return (target(inv).*query)(); });
  command("title", [this](const Invocation& inv) -> Json { return must(target(inv).title()); });
  // Whatever is not Dark is answered as "light".
  command("theme", [this](const Invocation& inv) -> Json { return target(inv).theme() == Theme::Dark ? "dark" : "light"; });
  // Mobile notions; a desktop window has neither.
  command("activity_name", [this](const Invocation& inv) -> Json {
    (void)target(inv);
    return nullptr;
  });
  command("scene_identifier", [this](const Invocation& inv) -> Json {
    (void)target(inv);
    return nullptr;
  });

  // Changes.
  command("set_size", [this](const Invocation& inv) -> Json {
    // The window comes before the value, so with both at fault the page hears about the label.
    Window& w = target(inv);
    // A missing value already says which argument and command; only the shape errors need it.
    const Json value = arg<Json>(inv, "value");
    Size size;
    try {
      size = parse_size(value);
    } catch (const CommandError& e) {
      // The parser's own reason follows the prefix: a width of -1 still says "size out of range".
      throw CommandError(std::string("invalid args `value` for command `set_size`: ") + e.what());
    }
    // No larger than the work area, frame included: a window the size of the engine's largest
    // surface ends the web process both windows share, and again at each reload into that size.
    const std::optional<Monitor> monitor = w.current_monitor().value_or(std::nullopt);
    // These reads are lenient where the final set_size is not: a window whose monitor, sizes or
    // scale cannot be read can still be resized.
    const PhysicalSize outer = w.outer_size().value_or({}), inner = w.inner_size().value_or({});
    // The borders are what the outer size has beyond the inner one: 1282 x 825 around 1280 x 800
    // gives 2 x 25. Should the outer size be the smaller one, std::min makes the border 0 instead
    // of a difference below zero.
    const PhysicalSize frame{outer.width - std::min(outer.width, inner.width),
                             outer.height - std::min(outer.height, inner.height)};
    must(w.set_size(fit_work_area(size, monitor, w.scale_factor().value_or(1.0), frame)));
    return nullptr;
  });
  command("set_position", [this](const Invocation& inv) -> Json {
    // No limit is applied to a position, unlike a size: negative coordinates are valid, as on a
    // monitor left of the origin.
    Window& w = target(inv);
    // A missing value already says which argument and command; only the shape errors need it.
    const Json value = arg<Json>(inv, "value");
    Position position;
    try {
      position = parse_position(value);
    } catch (const CommandError& e) {
      throw CommandError(std::string("invalid args `value` for command `set_position`: ") + e.what());
    }
    must(w.set_position(position));
    return nullptr;
  });
  using Flag = Status (Window::*)(bool);
  // Each of these takes a required boolean `value`; a string such as "yes" is refused by arg
  // before the window is touched.
  const std::pair<const char*, Flag> flags[] = {{"set_always_on_top", &Window::set_always_on_top},
                                                {"set_ignore_cursor_events", &Window::set_ignore_cursor_events},
                                                {"set_skip_taskbar", &Window::set_skip_taskbar}};
  for (const auto& [name, set] : flags)
    command(name, [this, set = set](const Invocation& inv) -> Json {
      Window& w = target(inv);
      must((w.*set)(arg<bool>(inv, "value")));
      return nullptr;
    });
  using Action = Status (Window::*)();
  // These take no `value` and go straight to the window; commands that must first check what the
  // window permits have handlers of their own below.
  const std::pair<const char*, Action> actions[] = {{"show", &Window::show},
                                                    {"hide", &Window::hide},
                                                    {"set_focus", &Window::set_focus},
                                                    {"start_dragging", &Window::start_dragging},
                                                    // A close request goes through the window-event
                                                    // hooks, which turn it into hiding.
                                                    {"close", &Window::request_close}};
  for (const auto& [name, act] : actions)
    command(name, [this, act = act](const Invocation& inv) -> Json {
      must((target(inv).*act)());
      return nullptr;
    });
  command("minimize", [this](const Invocation& inv) -> Json {
    Window& w = target(inv);
    // Checked before the call, so that a refusal changes nothing and names the window.
    if (!w.is_minimizable()) throw CommandError("window " + w.label() + " cannot be minimized");
    must(w.minimize());
    return nullptr;
  });
  command("internal_toggle_maximize", [this](const Invocation& inv) -> Json {
    Window& w = target(inv);
    // Un-maximizing is always possible; maximizing only where the window allows it.
    if (!w.is_maximized() && !(w.is_maximizable() && w.is_resizable()))
      throw CommandError("window " + w.label() + " cannot be maximized");
    must(w.toggle_maximize());
    return nullptr;
  });
  command("start_resize_dragging", [this](const Invocation& inv) -> Json {
    Window& w = target(inv);
    // The direction is parsed before the window's resizability is checked, so an unknown direction
    // is reported as such even for a window of fixed size.
    ResizeDirection d = parse_resize_direction(arg<Json>(inv, "value"));
    if (!w.is_resizable()) throw CommandError("window " + w.label() + " is not resizable");
    must(w.start_resize_dragging(d));
    return nullptr;
  });
}

}  // namespace purrbox::shell
