/*
 * Puts the GTK versions of popup menus, tray icons and accelerator checks behind one DesktopParts
 * object, which keeps no state and passes each call on to the menu or tray code.
 */
#include "shell/gtk/gtk_desktop.h"

#include "shell/gtk/gtk_accelerator.h"
#include "shell/gtk/gtk_menu.h"
#include "shell/gtk/gtk_tray.h"
#include "shell/gtk/tray_test_ops.h"

namespace purrbox::shell {
namespace {

class GtkDesktop final : public DesktopParts {
 public:
  std::unique_ptr<MenuPopups> menu_popups(AppHandle& app) override { return menu::make_gtk_popups(app); }
  NativeTrayFactory tray_icons() override {
    // Without a display the factory comes back empty, so no GTK tray can be built from it.
    if (!menu::gtk_available()) return {};
    return [](const TrayState& state, AppHandle& app) { return make_gtk_tray(state, app); };
  }
  bool accelerator_valid(std::string_view accelerator) const override {
    return menu::gtk_accelerator(accelerator).has_value();
  }
  void tray_plugin_ready(TrayPlugin& plugin, AppHandle& app) override { register_tray_test_ops(plugin, app); }
  void tray_plugin_gone() override { unregister_tray_test_ops(); }
};

}  // namespace

std::unique_ptr<DesktopParts> make_gtk_desktop() { return std::make_unique<GtkDesktop>(); }

}  // namespace purrbox::shell
