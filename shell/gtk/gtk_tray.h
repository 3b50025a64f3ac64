// The tray icon on GTK: a StatusNotifierItem through libayatana-appindicator with its menu over
// D-Bus, and our own GtkStatusIcon while no StatusNotifier host is there.
#pragma once

#include <memory>

#include "shell/plugins/tray/tray_plugin.h"

namespace purrbox::shell {

std::unique_ptr<NativeTray> make_gtk_tray(const TrayState& state, AppHandle& app);

}  // namespace purrbox::shell
