// The "autostart" plugin: launch at login for the running executable, no arguments, the entry
// named after the product.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "autostart.h"
#include "shell/core/plugin.h"

namespace purrbox::autostart {

class AutostartPlugin : public shell::CommandPlugin {
 public:
  // For tests: the autostart folder and the executable; by default $XDG_CONFIG_HOME/autostart
  // and /proc/self/exe, read at init (which fails when it cannot be read).
  explicit AutostartPlugin(std::optional<std::filesystem::path> folder = std::nullopt,
                           std::optional<std::string> executable = std::nullopt);
  void init(const shell::Json& settings, shell::AppHandle& app) override;

 private:
  std::optional<std::filesystem::path> folder_;
  std::optional<std::string> executable_;
  std::unique_ptr<Autostart> autostart_;
};

}  // namespace purrbox::autostart
