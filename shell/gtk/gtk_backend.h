// The real backend: GTK3 windows with WebKitGTK 4.1 web views on X11, one persistent web context
// for both views, the purrbox://localhost scheme and the isolated-world page bridge.
#pragma once

#include <memory>
#include <string>

#include "shell/core/backend.h"

namespace purrbox::shell {

struct GtkBackendOptions {
  // Views built for WebKitWebDriver (automation allowed; views controlled by automation).
  bool automation = false;
  // Path of the test control socket; empty: off.
  std::string testControlPath;
  // Both views in one web process (related-view) instead of one each.
  bool sharedWebProcess = true;
};

// Options from the environment (never from the arguments): PURRBOX_TEST_CONTROL=<socket path>,
// PURRBOX_AUTOMATION=1 (set it on WebKitWebDriver, which passes its environment on),
// PURRBOX_WEB_PROCESS=per-view.
GtkBackendOptions gtk_backend_options_from_environment(int argc, char** argv);

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options);

// Ends the program the way a page's exit does, exit handling included (the test control
// channel's exit). `backend` is a GTK backend.
void request_exit(Backend& backend, int code);

}  // namespace purrbox::shell
