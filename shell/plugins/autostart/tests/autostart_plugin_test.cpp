/*
 * Drives the autostart commands through a headless shell, as a page would, and checks both the
 * replies and the desktop file left on disk. The first test points the plugin at a temporary
 * folder, so the user's real autostart folder is not touched. The second makes the lookup of the
 * executable fail and expects building the shell to throw.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "shell/plugins/autostart/autostart_plugin.h"
#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"

namespace fs = std::filesystem;
using purrbox::shell::Json;

namespace {

TEST(AutostartPlugin, EnableQueryDisableQueryThroughTheBridge) {
  // mkdtemp rewrites the X characters in place, so it needs a named, writable string.
  std::string tmpl = (fs::temp_directory_path() / "purrbox-autostart-XXXXXX").string();
  const fs::path root = ::mkdtemp(tmpl.data());
  purrbox::shell::AutostartOptions options;
  // This subfolder does not exist yet, so enable has to create it.
  options.folder = root / "autostart";
  auto shell = purrbox::shell::ShellBuilder()
                   .plugin(std::make_unique<purrbox::shell::AutostartPlugin>(options))
                   .build(purrbox::shell::testing::test_app_context(),
                          std::make_unique<purrbox::shell::HeadlessBackend>());
  shell->run();
  // Gives the reply as one string, "ok:" or "err:" plus the text. out is read straight after
  // page_message, so this relies on the command replying before that call returns.
  auto call = [&](const std::string& cmd) {
    std::string out;
    shell->page_message("preference", true, Json{{"cmd", "plugin:autostart|" + cmd}, {"args", Json::object()}}.dump(),
                        purrbox::shell::Reply([&out](bool ok, std::string t) { out = (ok ? "ok:" : "err:") + t; }));
    return out;
  };
  EXPECT_EQ(call("is_enabled"), "ok:false");
  EXPECT_EQ(call("enable"), "ok:null");
  EXPECT_EQ(call("is_enabled"), "ok:true");
  // The entry starts this very program, named after the application.
  const fs::path entry = root / "autostart" / (std::string(purrbox::shell::testing::kTestAppName) + ".desktop");
  ASSERT_TRUE(fs::exists(entry));
  std::ifstream in(entry);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The leading newline ties the match to the start of a line, so a key that merely ends in Exec,
  // such as TryExec, cannot match.
  EXPECT_NE(text.find("\nExec=" + purrbox::shell::autostart::quote_exec_argument(fs::read_symlink("/proc/self/exe").string()) + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(call("disable"), "ok:null");
  EXPECT_EQ(call("is_enabled"), "ok:false");
  EXPECT_TRUE(call("disable").starts_with("err:launch at login is not enabled"));
  fs::remove_all(root);
}

TEST(AutostartPlugin, UnreadableExecutablePathFailsStartUp) {
  // Stand-ins for an unreadable /proc/self/exe.
  const std::function<std::string()> unreadable[] = {
      [] { return std::string(); },
      []() -> std::string { throw std::runtime_error("cannot read the executable's path"); },
  };
  // An empty path and a thrown exception must both come out of build as a ShellError.
  for (const auto& exe : unreadable) {
    purrbox::shell::AutostartOptions options;
    options.executable = exe;
    EXPECT_THROW(purrbox::shell::ShellBuilder()
                     .plugin(std::make_unique<purrbox::shell::AutostartPlugin>(options))
                     .build(purrbox::shell::testing::test_app_context(),
                            std::make_unique<purrbox::shell::HeadlessBackend>()),
                 purrbox::shell::ShellError);
  }
}

}  // namespace
