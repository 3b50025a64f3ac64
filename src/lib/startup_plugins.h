// The program's three plugins, registered in this order: launch at login, store, process.
#pragma once

#include <memory>

#include "shell/core/plugin.h"

namespace purrbox {

// Launch at login: no launch arguments, the entry named after the product; it reads the running
// executable's path at init (failing init when it cannot).
std::unique_ptr<shell::Plugin> make_autostart_plugin();
// The store with its default options.
std::unique_ptr<shell::Plugin> make_store_plugin();
std::unique_ptr<shell::Plugin> make_process_plugin();

}  // namespace purrbox
