// plugin:webview: one web view per window, under the window's label. Pages never make windows:
// create_webview_window is refused (the configured windows exist from the start).
#pragma once

#include <string_view>

#include "shell/core/plugin.h"

namespace purrbox::shell {

class WebviewPlugin final : public CommandPlugin {
 public:
  WebviewPlugin();
};

// True for a URL that stays on the local origin: a relative path, or purrbox://localhost itself.
bool is_local_page_url(std::string_view url);

}  // namespace purrbox::shell
