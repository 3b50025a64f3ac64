// The "path" plugin (built into the shell): the user's and the application's folders and the pure
// path operations.
#pragma once

#include <optional>

#include "base_dirs.h"
#include "shell/core/plugin.h"

namespace purrbox::path {

class PathPlugin : public shell::CommandPlugin {
 public:
  // For tests: fixed folders; by default they come from the environment at init.
  explicit PathPlugin(std::optional<BaseDirs> dirs = std::nullopt);
  void init(const shell::Json& settings, shell::AppHandle& app) override;

 private:
  std::optional<BaseDirs> dirs_;
};

}  // namespace purrbox::path
