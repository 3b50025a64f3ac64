/*
 * Drives the app plugin the way a page does: each test builds a headless shell, sends JSON
 * commands to it and checks the text of the reply. The image plugin is loaded as well, because the
 * icon command answers only a resource id and the pixels have to be read through image commands on
 * the same shell.
 */
#include <gtest/gtest.h>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/app/app_plugin.h"
#include "shell/plugins/image/image_plugin.h"

namespace {

using purrbox::shell::Json;

// Gives the reply as "ok:" or "err:" plus its text. The callback writes to a local by reference,
// so the reply has to come before page_message() returns; without one the result is empty.
std::string call(purrbox::shell::Shell& shell, const std::string& cmd, const Json& args) {
  std::string out;
  shell.page_message("main", true, Json{{"cmd", "plugin:" + cmd}, {"args", args}}.dump(),
                     purrbox::shell::Reply([&out](bool ok, std::string t) { out = (ok ? "ok:" : "err:") + t; }));
  return out;
}

std::unique_ptr<purrbox::shell::Shell> make_shell() {
  std::vector<std::unique_ptr<purrbox::shell::Plugin>> builtins;
  builtins.push_back(std::make_unique<purrbox::shell::AppPlugin>());
  builtins.push_back(std::make_unique<purrbox::shell::ImagePlugin>());
  auto shell = purrbox::shell::ShellBuilder()
                   .builtins(std::move(builtins))
                   .build(purrbox::shell::testing::test_app_context(),
                          std::make_unique<purrbox::shell::HeadlessBackend>());
  // The tests send their commands after this call, so they count on run() returning with the
  // headless backend.
  shell->run();
  return shell;
}

TEST(AppPlugin, IdentityAndListeners) {
  auto shell = make_shell();
  const struct {
    const char* cmd;
    Json args;
    std::string answer;
  } cases[] = {
      {"app|name", Json::object(), std::string("ok:\"") + purrbox::shell::testing::kTestAppName + "\""},
      {"app|version", Json::object(), std::string("ok:\"") + purrbox::shell::testing::kTestAppVersion + "\""},
      {"app|identifier", Json::object(), std::string("ok:\"") + purrbox::shell::testing::kTestAppIdentifier + "\""},
      {"app|shell_version", Json::object(), std::string("ok:\"") + purrbox::shell::kShellVersion + "\""},
      {"app|bundle_type", Json::object(), "ok:null"},
      {"app|supports_multiple_windows", Json::object(), "ok:true"},
      {"app|register_listener", {{"event", "reopen"}, {"handler", 3}}, "ok:null"},
      {"app|remove_listener", {{"event", "reopen"}, {"handler", 3}}, "ok:null"},
      {"app|register_listener", {{"event", "reopen"}}, "err:invalid args `handler`"},
  };
  // Comparing only the start lets the row without a handler name the bad argument and leave the
  // rest of the message open.
  for (const auto& c : cases) EXPECT_TRUE(call(*shell, c.cmd, c.args).starts_with(c.answer)) << c.cmd;
}

TEST(AppPlugin, DefaultWindowIconIsAnOpaque32x32Image) {
  auto shell = make_shell();
  std::string rid = call(*shell, "app|default_window_icon", Json::object());
  ASSERT_TRUE(rid.starts_with("ok:")) << rid;
  Json id = Json::parse(rid.substr(3));
  // The command answers null when the context has no icon; that passes the "ok:" check above and
  // is stopped here.
  ASSERT_TRUE(id.is_number_unsigned());
  EXPECT_EQ(call(*shell, "image|size", {{"rid", id}}), R"(ok:{"height":32,"width":32})");
  Json rgba = Json::parse(call(*shell, "image|rgba", {{"rid", id}}).substr(3));
  // 32 * 32 pixels of 4 bytes are 4096 values; alpha is the last of each four, at 3, 7, 11 and so
  // on.
  ASSERT_EQ(rgba.size(), 4096u);
  for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 255) << "pixel " << i / 4;
  // Each call gives the page its own image.
  EXPECT_NE(call(*shell, "app|default_window_icon", Json::object()), rid);
}

}  // namespace
