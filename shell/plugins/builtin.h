// The plugins the shell registers itself, before the program's own (path, event, window, webview,
// app, resources, image, menu, tray). Add a built-in plugin in builtin.cpp.
#pragma once

#include <memory>
#include <vector>

#include "shell/core/plugin.h"

namespace purrbox::shell {

std::vector<std::unique_ptr<Plugin>> builtin_plugins();

}  // namespace purrbox::shell
