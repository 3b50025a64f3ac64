/*
 * Drives PathPlugin through a whole shell on the headless backend. Each case becomes a page
 * message, and its reply is caught as text and compared with the start of the expected answer. The
 * plugin is given fixed folders, so the answers do not depend on the environment of the test run.
 */
#include <gtest/gtest.h>

#include "shell/tests/fixture/test_app.h"
#include "shell/plugins/path/path_plugin.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"

using purrbox::shell::Json;

namespace {

// The wire shapes; the operations themselves are covered in path_ops_test.
TEST(PathPlugin, CommandsThroughTheBridge) {
  purrbox::shell::path::BaseDirs dirs;
  dirs.home = "/home/u";
  dirs.config = "/home/u/.config";
  dirs.data = "/home/u/.local/share";
  dirs.cache = "/home/u/.cache";
  dirs.temp = "/tmp";
  dirs.resource = "/opt/purrbox";
  dirs.identifier = "com.purrbox.desktop";
  auto shell = purrbox::shell::ShellBuilder()
                   .plugin(std::make_unique<purrbox::shell::PathPlugin>(dirs))
                   .build(purrbox::shell::testing::test_app_context(),
                          std::make_unique<purrbox::shell::HeadlessBackend>());
  shell->run();
  auto call = [&](const std::string& cmd, const Json& args) {
    std::string out;
    // The reply writes into the local out by reference, and out is returned right after
    // page_message. The commands used here must therefore answer before that call returns.
    shell->page_message("preference", true, Json{{"cmd", "plugin:path|" + cmd}, {"args", args}}.dump(),
                        purrbox::shell::Reply([&out](bool ok, std::string t) { out = (ok ? "ok:" : "err:") + t; }));
    return out;
  };
  // A good answer is "ok:" and JSON text, so strings keep their quotes and true has none; a
  // failure is "err:" and the plain message. In the args, braces around name and value pairs make
  // an object, while {"/a", "b/../c"} makes an array.
  const struct {
    const char* cmd;
    Json args;
    std::string answer;
  } cases[] = {
      {"resolve_directory", {{"directory", "AppConfig"}}, R"(ok:"/home/u/.config/com.purrbox.desktop")"},
      {"resolve_directory", {{"directory", "AppData"}, {"path", "pet-settings.json"}},
       R"(ok:"/home/u/.config/com.purrbox.desktop/pet-settings.json")"},
      {"resolve_directory", {{"directory", "Resource"}}, R"(ok:"/opt/purrbox")"},
      {"resolve_directory", {{"directory", "Desktop"}}, "err:unknown directory Desktop"},
      {"resolve_directory", {{"directory", 1}}, "err:invalid args `directory`"},
      // The answer stays inside the named folder.
      {"resolve_directory", {{"directory", "Resource"}, {"path", "/etc/passwd"}},
       R"(err:path "/etc/passwd" must be relative to the folder)"},
      {"resolve_directory", {{"directory", "AppConfig"}, {"path", "../../.ssh/id_rsa"}},
       R"(err:path "../../.ssh/id_rsa" must not contain "..")"},
      {"resolve_directory", {{"directory", "Resource"}, {"path", "icons/../../x"}},
       R"(err:path "icons/../../x" must not contain "..")"},
      {"resolve_directory", {{"directory", "Resource"}, {"path", "icons/./32x32.png"}},
       R"(ok:"/opt/purrbox/icons/32x32.png")"},
      {"resolve_directory", {{"directory", "Resource"}, {"path", "a..b/c.."}}, R"(ok:"/opt/purrbox/a..b/c..")"},
      {"join", {{"paths", {"/a", "b/../c"}}}, R"(ok:"/a/c")"},
      {"join", {{"paths", "/a"}}, "err:invalid args `paths`"},
      {"normalize", {{"path", "a//b/./"}}, R"(ok:"a/b")"},
      {"dirname", {{"path", "/a/b"}}, R"(ok:"/a")"},
      {"extname", {{"path", "x.gif"}}, R"(ok:".gif")"},
      {"basename", {{"path", "/a/x.gif"}, {"ext", ".gif"}}, R"(ok:"x")"},
      {"basename", {{"path", "/a/x.gif"}}, R"(ok:"x.gif")"},
      {"is_absolute", {{"path", "/a"}}, "ok:true"},
      {"resolve", {{"paths", {"/x", "y"}}}, R"(ok:"/x/y")"},
  };
  for (const auto& c : cases) {
    const std::string r = call(c.cmd, c.args);
    // Comparing only the start lets an error message carry further detail. String answers are
    // still matched whole, because the closing quote is part of the expected text: "/opt/purrbox"
    // does not match "/opt/purrbox/icons".
    EXPECT_TRUE(r.starts_with(c.answer)) << c.cmd << " " << c.args << " -> " << r;
  }
}

}  // namespace
