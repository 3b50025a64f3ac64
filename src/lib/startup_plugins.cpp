#include "src/lib/startup_plugins.h"

#include "shell/plugins/autostart/autostart_plugin.h"
#include "shell/plugins/process/process_plugin.h"
#include "shell/plugins/store/store_plugin.h"

namespace purrbox {

std::unique_ptr<shell::Plugin> make_autostart_plugin() { return std::make_unique<shell::AutostartPlugin>(); }
// The pages' settings file: dotfile managers make it a link into the folder they keep.
std::unique_ptr<shell::Plugin> make_store_plugin() {
  return std::make_unique<shell::StorePlugin>(shell::store::LinkedNames{"pet-settings.json"});
}
std::unique_ptr<shell::Plugin> make_process_plugin() { return std::make_unique<shell::ProcessPlugin>(); }

}  // namespace purrbox
