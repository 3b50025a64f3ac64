/*
 * Registers close, which looks rid up among the resources under the caller's label and throws
 * CommandError when nothing was closed.
 */
#include "shell/plugins/resources/resources_plugin.h"

namespace purrbox::shell {

ResourcesPlugin::ResourcesPlugin() : CommandPlugin("resources") {
  command("close", [this](const Invocation& inv) -> Json {
    auto rid = arg<ResourceId>(inv, "rid");
    if (!app().resources(inv.label).close(rid)) throw CommandError("resource id " + std::to_string(rid) + " is invalid");
    return nullptr;
  });
}

}  // namespace purrbox::shell
