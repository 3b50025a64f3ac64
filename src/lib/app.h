// Process entry and start-up: assembles the shell with its three plugins and two hooks, builds the
// application context on its own thread, then builds and runs the shell.
#pragma once

#include <pthread.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "config/app_context.h"
#include "shell/core/backend.h"
#include "shell/core/shell.h"

namespace purrbox {

// Ends start-up: program_entry writes the message to standard error and returns 101.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kFatalExitCode = 101;
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "gen-app-context";
// Written when building the context failed on its thread.
inline constexpr const char* kContextFailedLine =
    "PurrBox shell: the generated application context failed during its creation";
inline constexpr const char* kShellFailedPrefix = "error while running the PurrBox shell application: ";

// Failure injection for the start-up tests; the shipped program passes none.
struct StartupSeams {
  // Stands in for pthread_create; returns an errno value.
  std::function<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)> createThread;
  // Runs on the context thread before build_context; may throw.
  std::function<void()> beforeContext;
  // Replaces the launch-at-login plugin (for example with one whose init fails).
  std::function<std::unique_ptr<shell::Plugin>()> autostartPlugin;
  // Wraps the platform backend (for example to make a window fail).
  std::function<std::unique_ptr<shell::Backend>(std::unique_ptr<shell::Backend>)> wrapBackend;
};

int program_entry(int argc, char** argv);
// Test executables only: the seams run_app() uses from then on (nullptr: none).
void set_startup_seams(const StartupSeams* seams);
void app_main();
void run_app();
void run_app_with(const StartupSeams& seams);

shell::AppContext context_thread_body(shell::AssetManifest manifest);

// The start-up hook: moves "main" to the bottom-right of its monitor's work area, 16 logical
// pixels in. Always succeeds.
shell::Status place_main_window(shell::AppHandle& app);
// The window-event hook: every close request hides the window instead.
void hide_on_close(shell::Window& window, shell::WindowEvent& event);

// The arguments given to program_entry (the backend reads the WebDriver's flag from them).
int program_argc();
char** program_argv();

}  // namespace purrbox
