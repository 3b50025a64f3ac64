// What a backend draws on the desktop for the plugins: popup menus, tray icons and the check of
// accelerator texts. The menu and tray plugins stay toolkit-free and take these from the backend,
// so a second platform adds its own files instead of editing the plugins.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/core/types.h"
#include "shell/core/window.h"

namespace purrbox::shell {

namespace menu {
class Node;
}

class AppHandle;
class NativeTray;
class TrayPlugin;
struct TrayState;

using NativeTrayFactory = std::function<std::unique_ptr<NativeTray>(const TrayState&, AppHandle&)>;

// Shows menus on screen; the backend hands its own over, tests put in their own.
class MenuPopups {
 public:
  virtual ~MenuPopups() = default;
  // Shows `menu` over `window`, at `at` (inside the window; nullopt: at the pointer). `done` runs
  // once, after the menu closed and after the chosen item, if any, was delivered.
  virtual void popup(std::shared_ptr<menu::Node> menu, Window& window, std::optional<Position> at,
                     std::function<void(Status)> done) = 0;
};

// The default has no desktop (the headless backend and stand-ins): no popups, no tray icons, and
// every accelerator text accepted.
class DesktopParts {
 public:
  virtual ~DesktopParts() = default;
  // nullptr: menus cannot pop up.
  virtual std::unique_ptr<MenuPopups> menu_popups(AppHandle&) { return nullptr; }
  // Empty: tray icons are kept but not drawn.
  virtual NativeTrayFactory tray_icons() { return {}; }
  // Whether `accelerator` ("CmdOrCtrl+Q") names a key combination this desktop can bind.
  virtual bool accelerator_valid(std::string_view) const { return true; }
  // The tray plugin drawing with tray_icons() came up or goes (the test control channel follows it).
  virtual void tray_plugin_ready(TrayPlugin&, AppHandle&) {}
  virtual void tray_plugin_gone() {}
};

}  // namespace purrbox::shell
