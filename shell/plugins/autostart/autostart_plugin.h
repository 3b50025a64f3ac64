// The "autostart" plugin: launch at login through an XDG autostart entry.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/plugins/autostart/autostart.h"
#include "shell/core/plugin.h"

namespace purrbox::shell {

struct AutostartOptions {
  std::vector<std::string> args;    // launch arguments after the executable (the program: none)
  std::optional<std::string> name;  // entry name; unset: the product name
  // Where the executable is; unset: /proc/self/exe. Read at init; a throw or an empty or relative
  // path fails init, and so start-up.
  std::function<std::string()> executable;
  std::optional<std::filesystem::path> folder;  // unset: $XDG_CONFIG_HOME/autostart
};

class AutostartPlugin : public CommandPlugin {
 public:
  explicit AutostartPlugin(AutostartOptions options = {});
  void init(const Json& settings, AppHandle& app) override;

 private:
  AutostartOptions options_;
  std::unique_ptr<autostart::Autostart> autostart_;
};

}  // namespace purrbox::shell
