// The "path" plugin (built into the shell): the user's and the application's folders and the pure
// path operations.
#pragma once

#include <optional>

#include "shell/plugins/path/base_dirs.h"
#include "shell/core/plugin.h"

namespace purrbox::shell {

class PathPlugin : public CommandPlugin {
 public:
  // For tests: fixed folders; by default they come from the environment at init.
  explicit PathPlugin(std::optional<path::BaseDirs> dirs = std::nullopt);
  void init(const Json& settings, AppHandle& app) override;

 private:
  std::optional<path::BaseDirs> dirs_;
};

}  // namespace purrbox::shell
