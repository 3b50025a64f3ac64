// Every command PurrBox grants of the window, webview, app and image plugins reaches a handler.
#include <gtest/gtest.h>

#include "config/app_context.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/builtin.h"

namespace {

using purrbox::shell::Json;

TEST(BuiltinPlugins, EveryGrantedWindowWebviewAppAndImageCommandIsServed) {
  auto shell = purrbox::shell::ShellBuilder()
                   .builtins(purrbox::shell::builtin_plugins())
                   .build(purrbox::config::build_context(purrbox::shell::AssetManifest{}),
                          std::make_unique<purrbox::shell::HeadlessBackend>());
  shell->run();
  std::map<std::string, int> served;
  for (const auto& [key, grants] : shell->context().permissions.grants) {
    std::string plugin = key.substr(7, key.find('|') - 7);
    if (plugin != "window" && plugin != "webview" && plugin != "app" && plugin != "image") continue;
    std::string answer;
    // No arguments: a served command answers or says what is missing, never "not found".
    shell->page_message("main", true, Json{{"cmd", key}, {"args", Json::object()}}.dump(),
                        purrbox::shell::Reply([&answer](bool, std::string t) { answer = t; }));
    EXPECT_EQ(answer.find("not found"), std::string::npos) << key << " -> " << answer;
    ++served[plugin];
  }
  EXPECT_EQ(served, (std::map<std::string, int>{{"app", 9}, {"image", 5}, {"webview", 5}, {"window", 40}}));
}

}  // namespace
