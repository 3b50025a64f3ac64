#include "shell/plugins/app/app_plugin.h"

#include "shell/core/context.h"
#include "shell/plugins/image/image.h"

namespace purrbox::shell {

AppPlugin::AppPlugin() : CommandPlugin("app") {
  command("name", [this](const Invocation&) -> Json { return app().context().identity.name; });
  command("version", [this](const Invocation&) -> Json { return app().context().identity.version.to_string(); });
  command("identifier", [this](const Invocation&) -> Json { return app().context().config.identifier; });
  command("shell_version", [](const Invocation&) -> Json { return kShellVersion; });
  // Not a packaged bundle (no installer kind to report) when run from the build.
  command("bundle_type", [](const Invocation&) -> Json { return nullptr; });
  command("supports_multiple_windows", [](const Invocation&) -> Json { return true; });
  command("default_window_icon", [this](const Invocation& inv) -> Json {
    const IconRgba& icon = app().context().defaultWindowIcon;
    if (icon.width == 0 || icon.height == 0 || icon.rgba.empty()) return nullptr;
    auto image = image_from_rgba(icon.width, icon.height, std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()));
    if (!image) throw CommandError("the default window icon is damaged: " + image.error());
    return app().resources(inv.label).add(image.value());
  });
  // Application-level events (reopen, back button) do not occur on the desktop: the listener is
  // accepted and never called.
  command("register_listener", [](const Invocation& inv) -> Json {
    (void)arg<std::string>(inv, "event");
    (void)arg<std::uint64_t>(inv, "handler");
    return nullptr;
  });
  command("remove_listener", [](const Invocation& inv) -> Json {
    (void)arg<std::string>(inv, "event");
    (void)arg<std::uint64_t>(inv, "handler");
    return nullptr;
  });
}

}  // namespace purrbox::shell
