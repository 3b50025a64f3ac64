// The GTK desktop's parts for the plugins: GtkMenu popups, the appindicator tray icon (with its
// GtkStatusIcon fallback) and GTK's accelerator syntax.
#pragma once

#include <memory>

#include "shell/core/desktop.h"

namespace purrbox::shell {

std::unique_ptr<DesktopParts> make_gtk_desktop();

}  // namespace purrbox::shell
