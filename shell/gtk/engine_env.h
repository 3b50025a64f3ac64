// Variables the shell sets for the web engine's own processes before it starts them, and a
// launch context that keeps them from programs the desktop starts for us (a browser on the
// same engine would inherit them otherwise).
#pragma once

#include <gio/gio.h>

namespace purrbox::shell {

// Sets what the web processes should start with; a value the user set wins. `cpu_painting`:
// no GPU, so paint on the CPU rather than through a software GL rasterizer.
void tune_engine_environment(bool cpu_painting);

// A new launch context without the variables tune_engine_environment set and without the test
// harness's PURRBOX_* switches (the caller unrefs it).
GAppLaunchContext* launch_context_for_desktop();

}  // namespace purrbox::shell
