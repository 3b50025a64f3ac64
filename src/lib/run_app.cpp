/*
 * Carries a start from the saved arguments to process exit. Plugins and hooks are registered
 * first, the context is then built on a joined thread, and the shell runs on the calling thread. A
 * finished run leaves through _exit, so run_app_with returns only when HandedOver was thrown.
 * program_entry has to store the arguments before the backend options are read from them.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "shell/gtk/gtk_backend.h"
#include "shell/plugins/builtin.h"
#include "src/lib/app.h"
#include "src/lib/startup_plugins.h"

namespace purrbox {

using namespace shell;

namespace {

int g_argc = 0;
// Borrowed: the object must still exist when run_app() reads it.
const StartupSeams* g_seams = nullptr;
char** g_argv = nullptr;

// Lives on the stack of build_context_on_thread; the thread only gets a pointer to it.
struct ContextJob {
  AssetManifest manifest;
  const StartupSeams* seams;
  // Still empty after the join means that building the context threw.
  std::optional<AppContext> result;
};

// Catches everything, because an exception leaving a thread's start function would terminate the
// process.
void* context_thread_main(void* p) {
  auto* job = static_cast<ContextJob*>(p);
  try {
    if (job->seams->beforeContext) job->seams->beforeContext();
    job->result.emplace(context_thread_body(std::move(job->manifest)));
  } catch (const std::exception& e) {
    // The thread's own report; the main thread adds the fixed line.
    std::fprintf(stderr, "thread '%s' failed: %s\n", kContextThreadName, e.what());
  } catch (...) {
    std::fprintf(stderr, "thread '%s' failed\n", kContextThreadName);
  }
  return nullptr;
}

AppContext build_context_on_thread(AssetManifest manifest, const StartupSeams& seams) {
  ContextJob job{std::move(manifest), &seams, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // An error here skips thread creation and is reported by the same throw below.
  int err = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread{};
  if (err == 0) {
    err = seams.createThread ? seams.createThread(&thread, &attr, context_thread_main, &job)
                             : pthread_create(&thread, &attr, context_thread_main, &job);
  }
  pthread_attr_destroy(&attr);
  if (err != 0)
    throw FatalError(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err) + " (os error " +
                     std::to_string(err) + ")");
  pthread_setname_np(thread, kContextThreadName);
  // Waiting here keeps job alive while the thread uses it, and lets result be read without a lock.
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fprintf(stderr, "%s\n", kContextFailedLine);
    // _exit does not flush stdio buffers.
    std::fflush(stderr);
    ::_exit(kFatalExitCode);
  }
  return std::move(*job.result);
}

}  // namespace

shell::AppContext context_thread_body(shell::AssetManifest manifest) {
  return config::build_context(std::move(manifest));
}

// The conditional makes a temporary, copied from *g_seams if set, that lives until run_app_with
// returns.
void run_app() { run_app_with(g_seams ? *g_seams : StartupSeams{}); }

void set_startup_seams(const StartupSeams* seams) { g_seams = seams; }

void run_app_with(const StartupSeams& seams) {
  ShellBuilder builder;
  builder.builtins(builtin_plugins());
  builder.plugin(seams.autostartPlugin ? seams.autostartPlugin() : make_autostart_plugin());
  builder.plugin(make_store_plugin());
  builder.plugin(make_process_plugin());
  builder.setup(place_main_window);
  builder.on_window_event(hide_on_close);

  AppContext context = build_context_on_thread(embedded_asset_manifest(), seams);

  try {
    std::unique_ptr<Backend> backend = make_gtk_backend(gtk_backend_options_from_environment(g_argc, g_argv));
    if (seams.wrapBackend) backend = seams.wrapBackend(std::move(backend));
    std::unique_ptr<Shell> shell = builder.build(std::move(context), std::move(backend));
    int code = shell->run();
    // Flushes every open output stream, which _exit would skip.
    std::fflush(nullptr);
    // WebKit and GTK keep threads and global state that do not tear down cleanly.
    ::_exit(code);
  } catch (const HandedOver&) {
    // The running instance shows its cat; this start ends quietly.
    return;
  } catch (const std::exception& e) {
    throw FatalError(std::string(kShellFailedPrefix) + e.what());
  }
}

void app_main() { run_app(); }

int program_entry(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  try {
    app_main();
    // Reached when this start was handed over to a running instance.
    return 0;
  } catch (const FatalError& e) {
    std::fprintf(stderr, "fatal error: %s\n", e.what());
    return kFatalExitCode;
  }
}

int program_argc() { return g_argc; }
char** program_argv() { return g_argv; }

}  // namespace purrbox
