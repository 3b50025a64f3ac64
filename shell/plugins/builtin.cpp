#include "shell/plugins/builtin.h"

#include "shell/plugins/event/event_plugin.h"
#include "shell/plugins/resources/resources_plugin.h"

namespace purrbox::shell {

std::vector<std::unique_ptr<Plugin>> builtin_plugins() {
  std::vector<std::unique_ptr<Plugin>> out;
  out.push_back(std::make_unique<EventPlugin>());
  out.push_back(std::make_unique<ResourcesPlugin>());
  return out;
}

}  // namespace purrbox::shell
