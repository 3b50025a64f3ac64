// The engine's variables: set for its web processes unless the user gave them, and kept from
// the programs the desktop starts for us.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>

#include "shell/gtk/engine_env.h"

namespace purrbox::shell {
namespace {

std::string launched_value(GAppLaunchContext* ctx, const char* name) {
  gchar** env = g_app_launch_context_get_environment(ctx);
  const gchar* v = g_environ_getenv(env, name);
  std::string out = v ? v : "(unset)";
  g_strfreev(env);
  return out;
}

TEST(EngineEnvironment, SetUnlessGivenAndKeptFromLaunchedPrograms) {
  g_unsetenv("JSC_useGenerationalGC");
  g_unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
  g_unsetenv("JSC_thresholdForOptimizeAfterWarmUp");
  g_unsetenv("MALLOC_ARENA_MAX");
  g_setenv("JSC_gcMaxHeapSize", "123", TRUE);  // the user's
  tune_engine_environment(true);
  EXPECT_STREQ(g_getenv("JSC_useGenerationalGC"), "0");
  EXPECT_STREQ(g_getenv("JSC_thresholdForOptimizeAfterWarmUp"), "10000");
  EXPECT_STREQ(g_getenv("MALLOC_ARENA_MAX"), "2");
  EXPECT_STREQ(g_getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "1");
  EXPECT_STREQ(g_getenv("JSC_gcMaxHeapSize"), "123");

  GAppLaunchContext* ctx = launch_context_for_desktop();
  EXPECT_EQ(launched_value(ctx, "JSC_useGenerationalGC"), "(unset)");
  EXPECT_EQ(launched_value(ctx, "JSC_thresholdForOptimizeAfterWarmUp"), "(unset)");
  EXPECT_EQ(launched_value(ctx, "MALLOC_ARENA_MAX"), "(unset)");
  EXPECT_EQ(launched_value(ctx, "WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "(unset)");
  EXPECT_EQ(launched_value(ctx, "JSC_gcMaxHeapSize"), "123");
  EXPECT_NE(launched_value(ctx, "PATH"), "(unset)");
  g_object_unref(ctx);
}

// The profiler reaches the engine's processes (they inherit the shell's environment) and not the
// programs the desktop starts for us, which get the user's own preload back.
TEST(EngineEnvironment, AProfilerForTheEngineAlone) {
  struct Case {
    const char* given;
    const char* engine;
    const char* launched;
  };
  for (const Case& c : {Case{nullptr, "/p/libprofile.so", "(unset)"},
                        Case{"/u/libmine.so", "/u/libmine.so:/p/libprofile.so", "/u/libmine.so"}}) {
    SCOPED_TRACE(c.given ? c.given : "no preload of the user's");
    if (c.given) g_setenv("LD_PRELOAD", c.given, TRUE);
    else g_unsetenv("LD_PRELOAD");
    g_setenv("PURRBOX_ENGINE_PRELOAD", "/p/libprofile.so", TRUE);
    tune_engine_environment(false);
    EXPECT_STREQ(g_getenv("LD_PRELOAD"), c.engine);
    GAppLaunchContext* ctx = launch_context_for_desktop();
    EXPECT_EQ(launched_value(ctx, "LD_PRELOAD"), c.launched);
    EXPECT_EQ(launched_value(ctx, "PURRBOX_ENGINE_PRELOAD"), "(unset)");
    g_object_unref(ctx);
  }
  g_unsetenv("LD_PRELOAD");
  g_unsetenv("PURRBOX_ENGINE_PRELOAD");
}

}  // namespace
}  // namespace purrbox::shell
