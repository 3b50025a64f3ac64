// plugin:app: the application's identity, its default window icon and application-level listeners.
#pragma once

#include "shell/core/plugin.h"

namespace purrbox::shell {

// The shell's own version, separate from the program's.
inline constexpr const char* kShellVersion = "0.1.0";

class AppPlugin final : public CommandPlugin {
 public:
  AppPlugin();
};

}  // namespace purrbox::shell
