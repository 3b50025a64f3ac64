// plugin:event: listen, unlisten, emit, emit_to between the pages of every window.
#pragma once

#include "shell/core/events.h"
#include "shell/core/plugin.h"

namespace purrbox::shell {

class Shell;

class EventPlugin final : public CommandPlugin {
 public:
  EventPlugin();
  void init(const Json& settings, AppHandle& app) override;

 private:
  Shell* shell_ = nullptr;
};

// {"kind": "Any"} or {"kind": "AnyLabel", "label": l}; "Window", "Webview" and "WebviewWindow"
// with a label mean AnyLabel here (one web view per window), "App" means Any.
EventTarget parse_event_target(const Json& value);

}  // namespace purrbox::shell
