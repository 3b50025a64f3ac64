#include "shell/gtk/engine_env.h"

#include <glib.h>
#include <malloc.h>

#include <optional>
#include <string>
#include <vector>

namespace purrbox::shell {

namespace {

std::vector<std::string>& ours() {
  static std::vector<std::string> names;
  return names;
}

// Set once the engine's processes were given a profiler: LD_PRELOAD as the user gave it (empty:
// none), what the desktop's programs get back.
std::optional<std::string>& userPreload() {
  static std::optional<std::string> value;
  return value;
}

void set_unless_given(const char* name, const char* value) {
  if (g_getenv(name)) return;
  g_setenv(name, value, TRUE);
  ours().emplace_back(name);
}

}  // namespace

void tune_engine_environment(bool cpu_painting) {
  // Painting through a software GL rasterizer costs the web process several times what painting
  // on the CPU does (the cat's animated picture with its shadow: about 4x).
  if (cpu_painting) set_unless_given("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
  // What a page lets go of on every click, menu or drag (elements, closures, replies) outlives
  // the engine's young-generation collections, and an old-generation one comes only once the
  // script heap has grown several times over; the native memory those objects hold is not
  // counted there, so the cat's web process grew by some 25 MiB per hundred menus and kept it.
  // Whole-heap collections after every 4 MiB of allocation keep it flat; these pages' heaps
  // are about 10 MiB, so one costs a few milliseconds, and an idle page allocates nothing.
  set_unless_given("JSC_useGenerationalGC", "0");
  set_unless_given("JSC_gcMaxHeapSize", "4194304");
  // Start-up script runs once: a function optimized at the engine's default warm-up (1,000) was
  // mostly React's first render, and the optimizing compiler's code and output stayed resident
  // (about 4 MiB of the web process). Ten times that still optimizes what runs hot.
  for (const char* name : {"JSC_thresholdForOptimizeAfterWarmUp", "JSC_thresholdForOptimizeAfterLongWarmUp",
                           "JSC_thresholdForOptimizeSoon"})
    set_unless_given(name, "10000");
  // A malloc arena per busy thread (up to eight per core) keeps its own free pages; two serve
  // these processes' few allocating threads. The web and network processes read the variable,
  // the shell, already started, is told directly.
  set_unless_given("MALLOC_ARENA_MAX", "2");
  if (g_strcmp0(g_getenv("MALLOC_ARENA_MAX"), "2") == 0) mallopt(M_ARENA_MAX, 2);
  // A heap profiler for the engine's processes alone (PURRBOX_ENGINE_PRELOAD=<its library>):
  // preloaded into the shell, a profiler takes LD_PRELOAD out of the environment before the
  // web process starts, and the shell's own heap is not what is being looked for.
  if (const char* preload = g_getenv("PURRBOX_ENGINE_PRELOAD"); preload && *preload) {
    const char* given = g_getenv("LD_PRELOAD");
    userPreload() = given ? given : "";
    const std::string value = userPreload()->empty() ? std::string(preload) : *userPreload() + ":" + preload;
    g_setenv("LD_PRELOAD", value.c_str(), TRUE);
  }
}

GAppLaunchContext* launch_context_for_desktop() {
  GAppLaunchContext* ctx = g_app_launch_context_new();
  for (const auto& name : ours()) g_app_launch_context_unsetenv(ctx, name.c_str());
  // The test harness's switches are ours too.
  for (const char* name : {"PURRBOX_TEST_CONTROL", "PURRBOX_AUTOMATION", "PURRBOX_CONSOLE", "PURRBOX_ENGINE_PRELOAD"})
    g_app_launch_context_unsetenv(ctx, name);
  if (userPreload()) {
    if (userPreload()->empty()) g_app_launch_context_unsetenv(ctx, "LD_PRELOAD");
    else g_app_launch_context_setenv(ctx, "LD_PRELOAD", userPreload()->c_str());
  }
  return ctx;
}

}  // namespace purrbox::shell
