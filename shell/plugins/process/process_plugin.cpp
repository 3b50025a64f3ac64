/*
 * Registers exit and restart, whose handlers store the reply in ending_ before asking the app to
 * end; exit's code defaults to 0.
 */
#include "shell/plugins/process/process_plugin.h"

namespace purrbox::shell {

ProcessPlugin::ProcessPlugin() : CommandPlugin("process") {
  async_command("exit", [this](Invocation inv) {
    const int code = arg_or<int>(inv, "code", 0);
    ending_.push_back(inv.reply);
    app().exit(code);
  });
  async_command("restart", [this](Invocation inv) {
    ending_.push_back(inv.reply);
    app().restart();
  });
}

}  // namespace purrbox::shell
