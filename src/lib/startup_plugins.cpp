#include "src/lib/startup_plugins.h"

#include "autostart_plugin.h"
#include "process_plugin.h"
#include "store_plugin.h"

namespace purrbox {
namespace autostart {}
namespace process {}
namespace store {}
using namespace shell;
using namespace autostart;
using namespace process;
using namespace store;

std::unique_ptr<shell::Plugin> make_autostart_plugin() { return std::make_unique<AutostartPlugin>(); }
// The pages' settings file: dotfile managers make it a link into the folder they keep.
std::unique_ptr<shell::Plugin> make_store_plugin() { return std::make_unique<StorePlugin>(LinkedNames{"pet-settings.json"}); }
std::unique_ptr<shell::Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace purrbox
