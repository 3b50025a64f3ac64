/*
 * Offers the autostart entry to pages as three commands. The constructor only registers them;
 * init() works out the executable, folder and name and creates the Autostart object they all use,
 * so it must succeed before a command runs.
 */
#include "shell/plugins/autostart/autostart_plugin.h"

#include "shell/plugins/path/base_dirs.h"
#include "shell/core/context.h"

namespace purrbox::shell {

using autostart::AutostartError;

namespace {
// Runs f and rethrows AutostartError as CommandError, the type commands report failures with. The
// return type follows f, so it serves both the void calls and the bool of is_enabled().
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const AutostartError& e) {
    throw CommandError(e.what());
  }
}
}  // namespace

AutostartPlugin::AutostartPlugin(AutostartOptions options)
    : CommandPlugin("autostart"), options_(std::move(options)) {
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

void AutostartPlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  // Without its own path the program cannot start itself at login: start-up fails here.
  const std::string exe = options_.executable ? options_.executable() : path::read_self_executable();
  // The entry is started at login from a working directory unknown here, so a relative path such
  // as "./app" is refused. The empty test comes first because front() needs a character.
  if (exe.empty() || exe.front() != '/') {
    throw AutostartError("cannot read the executable's path for launch at login");
  }
  const auto& context = app.context();
  const std::filesystem::path folder =
      options_.folder ? *options_.folder
                      : std::filesystem::path(path::BaseDirs::from_environment(context.config.identifier, exe).config) /
                            "autostart";
  // A name set in the options is used even when empty, and the Autostart constructor then rejects
  // it; only an unset one falls back to the identity and then to the config.
  const std::string name = options_.name ? *options_.name
                           : context.identity.name.empty() ? context.config.appName
                                                           : context.identity.name;
  autostart_ = std::make_unique<autostart::Autostart>(folder, name, exe, options_.args);
}

}  // namespace purrbox::shell
