// Accelerator texts of the page side ("CmdOrCtrl+Shift+Q") in GTK's syntax; the GTK desktop's
// accelerator check and the menus' key bindings both read them through this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace purrbox::shell::menu {

// "CmdOrCtrl+Shift+Q" as GTK reads it ("<Control><Shift>q"); nullopt when it names no key.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace purrbox::shell::menu
