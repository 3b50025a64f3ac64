/*
 * Runs the webview plugin in a shell with a headless backend and checks its queries, its refusal
 * to create windows and its rule for local page URLs. Commands go in as page messages from window
 * `main`, and each answer comes back as one string starting with `ok:` or `err:`, so a test can
 * compare result and text together.
 */
#include <gtest/gtest.h>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/webview/webview_plugin.h"

namespace {

using purrbox::shell::Json;

class WebviewPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<purrbox::shell::HeadlessBackend>();
    // Taken before the move below hands the backend to the shell; the raw pointer may be used only
    // while shell_ lives.
    backend_ = backend.get();
    std::vector<std::unique_ptr<purrbox::shell::Plugin>> builtins;
    builtins.push_back(std::make_unique<purrbox::shell::WebviewPlugin>());
    shell_ = purrbox::shell::ShellBuilder()
                 .builtins(std::move(builtins))
                 .build(purrbox::shell::testing::test_app_context(), std::move(backend));
    shell_->run();
  }
  // The reply writes to the local `out` by reference, so this suits only commands that answer
  // before page_message returns.
  std::string call(const std::string& cmd, const Json& args) {
    std::string out;
    shell_->page_message("main", true, Json{{"cmd", "plugin:webview|" + cmd}, {"args", args}}.dump(),
                         purrbox::shell::Reply([&out](bool ok, std::string t) { out = (ok ? "ok:" : "err:") + t; }));
    return out;
  }
  purrbox::shell::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<purrbox::shell::Shell> shell_;
};

TEST_F(WebviewPluginTest, Queries) {
  // Set directly on the headless window, so that webview_size has a known, non-default answer to
  // report.
  backend_->find("preference")->size = {1290, 930};
  EXPECT_EQ(call("get_all_webviews", Json::object()),
            R"(ok:[{"label":"main","windowLabel":"main"},{"label":"preference","windowLabel":"preference"}])");
  EXPECT_EQ(call("webview_position", {{"label", "preference"}}), R"(ok:{"x":0,"y":0})");
  EXPECT_EQ(call("webview_size", {{"label", "preference"}}), R"(ok:{"height":930,"width":1290})");
  EXPECT_EQ(call("webview_size", {{"label", "other"}}), "err:webview not found: other");
  EXPECT_EQ(call("internal_toggle_devtools", {{"label", "main"}}),
            "err:development tools are not available in window main");
}

// The cases also fix the order of the checks: `main` with a foreign URL is refused for its origin,
// and only with a local URL for being taken.
TEST_F(WebviewPluginTest, CreateWebviewWindowNeverMakesAWindow) {
  const struct {
    Json options;
    std::string error;
  } cases[] = {
      {{{"label", "popup"}, {"url", "/"}}, "creating windows is not supported: `popup` is not a configured window"},
      {Json::object(), "creating windows is not supported: `` is not a configured window"},
      {{{"label", "main"}, {"url", "https://example.com/"}}, "creating windows is not supported: `https://example.com/` is not on the local origin"},
      {{{"label", "main"}, {"url", "//example.com/x"}}, "is not on the local origin"},
      {{{"label", "main"}, {"url", "javascript:alert(1)"}}, "is not on the local origin"},
      {{{"label", "main"}, {"url", "purrbox://localhost.evil/"}}, "is not on the local origin"},
      {{{"label", "preference"}, {"url", "/preference"}}, "a window labelled `preference` already exists"},
      {{{"label", "main"}, {"url", "purrbox://localhost/"}}, "a window labelled `main` already exists"},
  };
  for (const auto& c : cases) {
    std::string r = call("create_webview_window", {{"options", c.options}});
    // Matched as a substring, because some cases give just the telling part of the message.
    EXPECT_TRUE(r.starts_with("err:") && r.find(c.error) != std::string::npos) << c.options << " -> " << r;
  }
  // The two configured windows are still the only ones after all the attempts.
  EXPECT_EQ(shell_->window_labels().size(), 2u);
}

// Relative references are local, and a colon makes a scheme only with a name before it and no
// slash earlier: `a/b:c` and `:x` pass, `data:text/html,hi` does not. The host must match whole,
// so `localhostx` fails. Backslashes count as slashes, as browsers read them, which makes `/\x`
// another host just like `//x`.
TEST(LocalPageUrl, Table) {
  const struct {
    const char* url;
    bool local;
  } cases[] = {{"", true},
               {"/", true},
               {"index.html", true},
               {"/preference?feedback=1", true},
               {"a/b:c", true},
               {"purrbox://localhost", true},
               {"purrbox://localhost/x#y", true},
               {"purrbox://localhostx/", false},
               {"http://127.0.0.1/", false},
               {"HTTP://x", false},
               {"data:text/html,hi", false},
               {"file:///etc/passwd", false},
               {"//x", false},
               {"\\\\x", false},
               {"/\\x", false},
               {":x", true}};
  for (const auto& c : cases) EXPECT_EQ(purrbox::shell::is_local_page_url(c.url), c.local) << c.url;
}

}  // namespace
