#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "autostart_plugin.h"
#include "config/app_context.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"

namespace fs = std::filesystem;
using purrbox::shell::Json;

namespace {

TEST(AutostartPlugin, EnableQueryDisableQueryThroughTheBridge) {
  std::string tmpl = (fs::temp_directory_path() / "purrbox-autostart-XXXXXX").string();
  const fs::path root = ::mkdtemp(tmpl.data());
  auto shell = purrbox::shell::ShellBuilder()
                   .without_builtin_plugins()
                   .plugin(std::make_unique<purrbox::autostart::AutostartPlugin>(root / "autostart"))
                   .build(purrbox::build_context(purrbox::AssetManifest{}),
                          std::make_unique<purrbox::shell::HeadlessBackend>());
  shell->run();
  auto call = [&](const std::string& cmd) {
    std::string out;
    shell->page_message("preference", true, Json{{"cmd", "plugin:autostart|" + cmd}, {"args", Json::object()}}.dump(),
                        purrbox::shell::Reply([&out](bool ok, std::string t) { out = (ok ? "ok:" : "err:") + t; }));
    return out;
  };
  EXPECT_EQ(call("is_enabled"), "ok:false");
  EXPECT_EQ(call("enable"), "ok:null");
  EXPECT_EQ(call("is_enabled"), "ok:true");
  // The entry starts this very program, named after the product.
  const fs::path entry = root / "autostart" / "PurrBox.desktop";
  ASSERT_TRUE(fs::exists(entry));
  std::ifstream in(entry);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nExec=" + purrbox::autostart::quote_exec_argument(fs::read_symlink("/proc/self/exe").string()) + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(call("disable"), "ok:null");
  EXPECT_EQ(call("is_enabled"), "ok:false");
  EXPECT_TRUE(call("disable").starts_with("err:launch at login is not enabled"));
  fs::remove_all(root);
}

TEST(AutostartPlugin, UnreadableExecutablePathFailsStartUp) {
  // Stand-in for an unreadable /proc/self/exe: the plugin's own check of what it read.
  EXPECT_THROW(purrbox::shell::ShellBuilder()
                   .without_builtin_plugins()
                   .plugin(std::make_unique<purrbox::autostart::AutostartPlugin>(std::nullopt, std::string()))
                   .build(purrbox::build_context(purrbox::AssetManifest{}),
                          std::make_unique<purrbox::shell::HeadlessBackend>()),
               purrbox::shell::ShellError);
}

}  // namespace
