// Page-side halves of the bridge, injected by the GTK backend (wire contract: docs/bridge.md).
#pragma once

#include <string>

namespace purrbox::shell {

inline constexpr const char* kBridgeWorld = "purrbox-bridge";
inline constexpr const char* kBridgeHandler = "purrbox";

// Runs in the isolated world: the only code that can reach the message handler.
const char* relay_script();
// Runs in the page's main world: window.__PURRBOX_SHELL__ for the window labelled `label`.
std::string page_global_script(const std::string& label);
// Isolated-world script that hands one channel message (JSON text) to the page.
std::string channel_delivery_script(const std::string& detail);

}  // namespace purrbox::shell
