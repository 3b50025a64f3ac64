#include "autostart_plugin.h"

#include "base_dirs.h"
#include "config/app_context.h"

namespace purrbox::autostart {

using shell::CommandError;
using shell::Invocation;
using shell::Json;

namespace {
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const AutostartError& e) {
    throw CommandError(e.what());
  }
}
}  // namespace

AutostartPlugin::AutostartPlugin(std::optional<std::filesystem::path> folder, std::optional<std::string> executable)
    : CommandPlugin("autostart"), folder_(std::move(folder)), executable_(std::move(executable)) {
  command("enable", [this](const Invocation&) -> Json {
    guarded([&] { autostart_->enable(); });
    return nullptr;
  });
  command("disable", [this](const Invocation&) -> Json {
    guarded([&] { autostart_->disable(); });
    return nullptr;
  });
  command("is_enabled", [this](const Invocation&) -> Json { return guarded([&] { return autostart_->is_enabled(); }); });
}

void AutostartPlugin::init(const Json& settings, shell::AppHandle& app) {
  CommandPlugin::init(settings, app);
  // A failure here ends start-up: without its own path the program cannot start itself at login.
  const std::string exe = executable_ ? *executable_ : path::read_self_executable();
  if (exe.empty() || exe.front() != '/') {
    throw AutostartError("cannot read the executable's path for launch at login");
  }
  const auto& context = app.context();
  const std::filesystem::path folder =
      folder_ ? *folder_ : std::filesystem::path(path::BaseDirs::from_environment(context.config.identifier, exe).config) / "autostart";
  const std::string name = context.identity.name.empty() ? context.config.appName : context.identity.name;
  autostart_ = std::make_unique<Autostart>(folder, name, exe);
}

}  // namespace purrbox::autostart
